#pragma once
// A device with a 1280 x 720 screen and a canvas of the same reference size (canvas units are
// pixels), and the interface font when the machine has it.
#include "engine/ui/Ui.h"
#include "render/ui/Font.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ew::render {

// Runs a function in every Update, to see the input as components see it during a frame.
class Probe : public Component {
public:
    std::function<void()> onUpdate;

protected:
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

class RenderUiTest : public ::testing::Test {
protected:
    RenderUiTest() : ui(GetUi(device.app)) {
        ui.SetScreenSize({1280.f, 720.f});
        canvasObject = &device.scene().CreateObject("Canvas");
        canvasObject->AddComponent<Canvas>().SetReferenceResolution({1280.f, 720.f});
    }
    // Centred on its anchor point at the canvas centre, plus `position`.
    SceneObject& Widget(const std::string& name, Vector2 position, Vector2 size, SceneObject* parent = nullptr) {
        SceneObject& o = device.scene().CreateObject(name, parent ? parent : canvasObject);
        RectNode& node = EnsureRectNode(o);
        node.SetAnchoredPosition(position);
        node.SetSizeDelta(size);
        return o;
    }
    Image& ImageWidget(const std::string& name, Vector2 position, Vector2 size, SceneObject* parent = nullptr) {
        Image& image = Widget(name, position, size, parent).AddComponent<Image>();
        image.SetSprite(name);
        return image;
    }
    bool LoadFont() {
        if (!font.Loaded()) font.Load(device.app.GetLog());
        return font.Loaded();
    }

    testkit::TestDevice device;
    UiService& ui;
    SceneObject* canvasObject = nullptr;
    Font font;
};

} // namespace ew::render
