// How the shared world objects look: felled trees gone from the view, lamps lit and dark.
#include "content/world/LampGlow.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "render/scene/SceneFrame.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

namespace ew::render {
namespace {

class WorldLooksTest : public ::testing::Test {
protected:
    WorldLooksTest() {
        SceneObject& o = device.scene().CreateObject("Main Camera");
        o.SetTag("MainCamera");
        o.AddComponent<Camera>().SetFarClipPlane(100.f); // looking along +z from the origin
    }
    // The frame is new on every call but the collector lives as long as the test, so a second call
    // also shows that it picks up changes made since the first.
    SceneFrame Collect() {
        SceneFrame frame;
        collector.Collect(device.app, {640, 360}, frame);
        return frame;
    }

    testkit::TestDevice device;
    SceneCollector collector;
};

TEST_F(WorldLooksTest, AFelledTreeIsNotDrawnAndStandsAgainWhenItsTerrainGetsItBack) {
    SceneObject& o = device.scene().CreateObject("Terrain");
    o.GetTransform().SetPosition({-50.f, -5.f, 0.f});
    auto data = std::make_shared<TerrainData>();
    data->SetSize({100.f, 10.f, 100.f});
    data->SetTreePrototypes({{"Oak"}});
    // Tree positions are fractions of the terrain's size. With the terrain's corner at x -50, the
    // trees stand at x 0, z 20 and x -5, z 30, both in view and well within the far plane of 100.
    const std::vector<TreeInstance> painted{{{0.5f, 0.f, 0.2f}, 0, 1.f, 1.f, 0.f}, {{0.45f, 0.f, 0.3f}, 0, 1.f, 1.f, 0.f}};
    data->SetTreeInstances(painted);
    o.AddComponent<Terrain>().SetData(data);
    ASSERT_EQ(Collect().stats.trees, 2);

    TreeInstance felled = painted[1];
    // A felled tree stays in the list with zero scales, so the other trees keep their indices.
    felled.widthScale = felled.heightScale = 0.f;
    data->SetTreeInstance(1, felled);
    EXPECT_EQ(Collect().stats.trees, 1);
    data->SetTreeInstances(painted);
    EXPECT_EQ(Collect().stats.trees, 2);
}

TEST_F(WorldLooksTest, ALanternGlowsWhileItsLampIsLitAndIsDarkGlassOtherwise) {
    SceneObject& lantern = device.scene().CreateObject("Lantern");
    lantern.GetTransform().SetPosition({0.f, 2.f, 10.f});
    lantern.AddComponent<Renderer>("Primitive/Sphere", std::vector<MaterialPtr>{std::make_shared<Material>("Glass")});
    auto& light = lantern.AddComponent<Light>(LightType::Point);
    lantern.AddComponent<content::LampGlow>().m_Light = Ref<Light>(light);
    // Going back to lit at the end checks the change in both directions, not just the first
    // switch-off.
    for (bool lit : {true, false, true}) {
        SCOPED_TRACE(lit ? "lit" : "dark");
        light.SetEnabled(lit);
        // The glow follows the lamp while a frame runs, so the frame must come after the switch
        // and before collecting.
        device.Frame();
        SceneFrame frame = Collect();
        ASSERT_EQ(frame.batches.size(), 1u);
        const Color shown = frame.batches[0].instances.at(0).color;
        EXPECT_EQ(shown, lit ? content::LampGlow::kLit : content::LampGlow::kDark);
        // A disabled light must also leave the frame's point lights, not only darken the glass.
        EXPECT_EQ(frame.points.size(), lit ? 1u : 0u);
    }
}

} // namespace
} // namespace ew::render
