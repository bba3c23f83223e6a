#pragma once
// A device with a 1280 x 720 screen and one canvas at the same reference resolution, so canvas
// units are pixels; helpers build widgets under it.
#include "engine/ui/Ui.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ew::uitest {

// Runs a function in every Update, to look at input as components see it.
class Probe : public Component {
public:
    std::function<void()> onUpdate;

protected:
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

// Writes down every pointer event it handles.
class EventRecorder : public Component,
                      public PointerDownHandler,
                      public PointerUpHandler,
                      public PointerClickHandler,
                      public BeginDragHandler,
                      public DragHandler,
                      public EndDragHandler,
                      public DropHandler {
public:
    std::vector<std::string>* log = nullptr;
    std::vector<Vector2> positions;

    void OnPointerDown(PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Note("begin", e); }
    void OnDrag(PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Note("end", e); }
    void OnDrop(PointerEventData& e) override { Note("drop", e); }

private:
    void Note(const char* what, PointerEventData& e) {
        if (log) log->push_back(GetObject().Name() + ":" + what);
        positions.push_back(e.position);
    }
};

class UiTest : public ::testing::Test {
public:
    UiTest() : ui(GetUi(device.app)), driver(device.app) {
        ui.SetScreenSize({1280.f, 720.f});
        canvasObject = &device.scene().CreateObject("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
        canvas->SetReferenceResolution({1280.f, 720.f});
    }

    // A widget of the given size centred on its anchor point (anchors and pivot at 0.5).
    SceneObject& Widget(const std::string& name, SceneObject* parent = nullptr, Vector2 position = {0.f, 0.f},
                        Vector2 size = {100.f, 100.f}) {
        SceneObject& o = device.scene().CreateObject(name, parent ? parent : canvasObject);
        RectNode& node = EnsureRectNode(o);
        node.SetAnchoredPosition(position);
        node.SetSizeDelta(size);
        return o;
    }
    // A widget with an image, so it takes pointer input.
    SceneObject& ImageWidget(const std::string& name, SceneObject* parent = nullptr, Vector2 position = {0.f, 0.f},
                             Vector2 size = {100.f, 100.f}) {
        SceneObject& o = Widget(name, parent, position, size);
        o.AddComponent<Image>().SetSprite(name);
        return o;
    }
    Button& ButtonWidget(const std::string& name, SceneObject* parent = nullptr, Vector2 position = {0.f, 0.f},
                         Vector2 size = {100.f, 100.f}) {
        return ImageWidget(name, parent, position, size).AddComponent<Button>();
    }

    Vector2 Center() const { return {640.f, 360.f}; }
    Input& input() { return GetInput(device.app); }

    testkit::TestDevice device;
    UiService& ui;
    UiDriver driver;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace ew::uitest
