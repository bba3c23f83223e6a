// Name labels stand in the world: their draw items are placed on the screen through the camera,
// drawn first (under the screen's own interface), and left out when behind the camera.
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "render/scene/SceneFrame.h"
#include "render/scene/WorldLabels.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

namespace ew::render {
namespace {

class WorldLabelsTest : public ::testing::Test {
protected:
    WorldLabelsTest() {
        SceneObject& eye = device.scene().CreateObject("Main Camera");
        eye.SetTag("MainCamera");
        eye.AddComponent<Camera>();
        SceneObject& screen = device.scene().CreateObject("Screen UI");
        screen.AddComponent<Canvas>();
        AddImage(device.scene().CreateObject("Button", &screen), "UI/Button", Color::white);
        EnsureRectNode(*screen.Children().front()).SetSizeDelta({100.f, 40.f});

        label = &device.scene().CreateObject("Name Label");
        Canvas& canvas = label->AddComponent<Canvas>();
        canvas.SetRenderMode(Canvas::RenderMode::WorldSpace);
        canvas.SetWorldUnitsPerCanvasUnit(0.01f);
        EnsureRectNode(*label).SetSizeDelta({200.f, 40.f});
        SceneObject& text = device.scene().CreateObject("Text", label);
        EnsureRectNode(text).Stretch();
        text.AddComponent<Text>().SetText("Ann");
        device.Frame();
    }
    std::vector<DrawItem> Place(Vector3 at) {
        label->GetTransform().SetPosition(at);
        SceneCollector collector;
        SceneFrame frame;
        collector.Collect(device.app, {1280, 720}, frame);
        std::vector<DrawItem> items = GetUi(device.app).BuildDrawList();
        PlaceWorldItems(items, frame.hasCamera, frame.viewProjection, {1280, 720});
        return items;
    }

    testkit::TestDevice device;
    SceneObject* label = nullptr;
};

TEST_F(WorldLabelsTest, ALabelAheadIsPlacedOnTheScreenUnderTheInterface) {
    const std::vector<DrawItem> items = Place({0.f, 0.f, 10.f});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].worldSpace);
    EXPECT_FALSE(items[1].worldSpace);
    // Straight ahead: centred on the screen, 2 m wide at 10 m, so a fraction of the screen.
    const Rect r = items[0].screenRect;
    EXPECT_NEAR(r.x + r.width * 0.5f, 640.f, 1.f);
    EXPECT_NEAR(r.y + r.height * 0.5f, 360.f, 1.f);
    EXPECT_GT(r.width, 50.f);
    EXPECT_LT(r.width, 640.f);
    EXPECT_NEAR(r.width / r.height, 5.f, 0.05f);
    // Farther is smaller.
    EXPECT_LT(Place({0.f, 0.f, 20.f})[0].screenRect.width, r.width);
}

TEST_F(WorldLabelsTest, ALabelBehindTheCameraIsLeftOut) {
    const std::vector<DrawItem> items = Place({0.f, 0.f, -10.f});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(items[0].worldSpace);
}

} // namespace
} // namespace ew::render
