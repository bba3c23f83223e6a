// What the 3D view is to draw: the main camera's view, culling by its far plane and by what it
// sees, batches by mesh and part, and the lights, fog and sky of the render settings.
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "render/scene/SceneFrame.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

namespace ew::render {
namespace {

class SceneFrameTest : public ::testing::Test {
protected:
    SceneFrameTest() {
        SceneObject& o = device.scene().CreateObject("Main Camera");
        o.SetTag("MainCamera");
        camera = &o.AddComponent<Camera>();
        camera->SetFarClipPlane(100.f); // looking along +z from the origin
    }
    Renderer& Put(const std::string& mesh, Vector3 at, int slots = 1) {
        SceneObject& o = device.scene().CreateObject(mesh);
        o.GetTransform().SetPosition(at);
        return o.AddComponent<Renderer>(mesh, std::vector<MaterialPtr>(static_cast<size_t>(slots), white));
    }
    SceneFrame Collect() {
        SceneFrame frame;
        collector.Collect(device.app, {640, 360}, frame);
        return frame;
    }

    testkit::TestDevice device;
    Camera* camera = nullptr;
    MaterialPtr white = std::make_shared<Material>("White");
    SceneCollector collector;
};

TEST_F(SceneFrameTest, CullsBeyondTheFarPlaneAndOutsideTheViewAndDrawDistanceMovesIt) {
    Put("Primitive/Cube", {0.f, 0.f, 50.f});
    Put("Primitive/Cube", {0.f, 0.f, 150.f});  // beyond the far plane
    Put("Primitive/Cube", {0.f, 0.f, -50.f});  // behind the camera
    Put("Primitive/Cube", {80.f, 0.f, 10.f});  // far off to the side
    Put("Primitive/Cube", {0.f, 0.f, 100.3f}); // its near face is still inside
    SceneFrame frame = Collect();
    EXPECT_TRUE(frame.hasCamera);
    EXPECT_EQ(frame.stats.renderers, 5);
    EXPECT_EQ(frame.stats.culledByDistance, 1);
    EXPECT_EQ(frame.stats.culledByView, 2);
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.batches[0].instances.size(), 2u);

    camera->SetFarClipPlane(200.f); // what a "draw_distance" of 2 does
    frame = Collect();
    EXPECT_EQ(frame.stats.culledByDistance, 0);
    EXPECT_EQ(frame.batches[0].instances.size(), 3u);
}

TEST_F(SceneFrameTest, GroupsInstancesByMeshAndPartWithTheirOwnColoursTransparentOnesLast) {
    Renderer& sea = Put("Primitive/Plane", {0.f, -2.f, 30.f});
    sea.SetColor(Color{0.1f, 0.3f, 0.5f, 0.7f});
    Renderer& tree = Put("Models/Tree/Pine", {2.f, 0.f, 20.f}, 2);
    tree.SetColor(Color{0.9f, 1.f, 0.8f}, 1);
    Put("Models/Tree/Pine", {-2.f, 0.f, 25.f}, 2);
    Put("Primitive/Cube", {0.f, 1.f, 10.f});
    Renderer& hidden = Put("Primitive/Cube", {0.f, 1.f, 12.f});
    hidden.SetEnabled(false);
    SceneFrame frame = Collect();

    ASSERT_EQ(frame.batches.size(), 4u); // trunks, crowns, cube, then the see-through sea
    EXPECT_FALSE(frame.batches[0].transparent);
    EXPECT_TRUE(frame.batches.back().transparent);
    EXPECT_EQ(frame.batches.back().mesh->Name(), "Primitive/Plane");
    int trees = 0;
    for (auto& b : frame.batches)
        if (b.mesh->Name() == "Models/Tree/Pine") {
            ++trees;
            ASSERT_EQ(b.instances.size(), 2u);
            // The first tree's crown carries its own tint; its trunk and the other tree stay white.
            Color first = b.instances[0].color;
            EXPECT_EQ(first, b.subMesh == 1 ? Color(0.9f, 1.f, 0.8f) : Color::white);
            EXPECT_EQ(b.instances[1].color, Color::white);
            EXPECT_EQ(Vector3(b.instances[0].model[3]), Vector3(2.f, 0.f, 20.f));
        }
    EXPECT_EQ(trees, 2);
    EXPECT_EQ(frame.stats.instances, 6);
}

TEST_F(SceneFrameTest, TerrainsDrawTheirGroundAndTheTreesWithinTheirTreeDistance) {
    SceneObject& o = device.scene().CreateObject("Terrain");
    o.GetTransform().SetPosition({-50.f, -5.f, 0.f});
    Terrain& terrain = o.AddComponent<Terrain>();
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(9);
    data->SetSize({100.f, 10.f, 100.f});
    data->SetLayers({{"Sand"}, {"Grass"}});
    data->SetTreePrototypes({{"Oak"}, {"Palm"}});
    data->SetTreeInstances({{{0.5f, 0.f, 0.2f}, 0, 1.f, 1.f, 0.f},    // 20 m ahead
                            {{0.5f, 0.f, 0.9f}, 1, 1.f, 1.f, 0.f},    // 90 m ahead
                            {{0.5f, 0.f, 0.5f}, 7, 1.f, 1.f, 0.f}});  // no such prototype
    terrain.SetData(data);
    terrain.SetTreeDistance(60.f);

    SceneFrame frame = Collect();
    EXPECT_EQ(frame.stats.terrains, 1);
    EXPECT_EQ(frame.stats.trees, 1);
    EXPECT_EQ(frame.stats.culledTrees, 1);
    MeshPtr ground = collector.TerrainMesh(terrain);
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->Vertices().size(), 81u);
    EXPECT_EQ(ground->Vertices().front().position, Vector3(-50.f, -5.f, 0.f)); // at the terrain's corner
    int oaks = 0;
    for (auto& b : frame.batches) {
        if (b.mesh->Name() == "Models/Tree/Oak") ++oaks;
        EXPECT_NE(b.mesh->Name(), "Models/Tree/Palm");
    }
    EXPECT_EQ(oaks, 2); // trunk and crown

    // The mesh is kept while nothing changes and built again when the heights do.
    Collect();
    EXPECT_EQ(collector.TerrainMesh(terrain), ground);
    data->SetNormalizedHeight(4, 4, 1.f);
    EXPECT_NE(collector.TerrainMesh(terrain), ground);
    EXPECT_NEAR(collector.TerrainMesh(terrain)->Vertices()[4 * 9 + 4].position.y, 5.f, 1e-4f);
}

// The ground's layer weights are its texture: with detail levels dropped a coarse cell takes the
// mean of the fine ones, so a sand and grass checkerboard of 8-cell squares fades to one mix at 4
// levels (16-cell cells) and comes back at full quality.
TEST_F(SceneFrameTest, TextureQualityPaintsTheGroundsLayersCoarser) {
    SceneObject& o = device.scene().CreateObject("Terrain");
    o.GetTransform().SetPosition({-50.f, -5.f, 0.f});
    Terrain& terrain = o.AddComponent<Terrain>();
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(33);
    data->SetSize({100.f, 10.f, 100.f});
    data->SetLayers({{"Sand"}, {"Grass"}});
    data->SetAlphamapResolution(32);
    for (int z = 0; z < 32; ++z)
        for (int x = 0; x < 32; ++x) {
            const bool sand = ((x / 8) + (z / 8)) % 2 == 0;
            data->SetAlpha(x, z, 0, sand ? 1.f : 0.f);
            data->SetAlpha(x, z, 1, sand ? 0.f : 1.f);
        }
    terrain.SetData(data);
    auto redSpread = [&] {
        float lo = 1.f, hi = 0.f;
        for (const auto& v : collector.TerrainMesh(terrain)->Vertices()) {
            lo = std::min(lo, v.color.r);
            hi = std::max(hi, v.color.r);
        }
        return hi - lo;
    };
    struct Case {
        int levelsSkipped;
        float minSpread, maxSpread;
    };
    // Sand and grass differ by 0.53 in red; every vertex also has its own shade of up to 10%.
    for (const Case c : {Case{0, 0.4f, 1.f}, Case{4, 0.f, 0.15f}, Case{0, 0.4f, 1.f}}) {
        SCOPED_TRACE(c.levelsSkipped);
        RenderSettings::Of(device.app).SetTextureLevelsSkipped(c.levelsSkipped);
        Collect();
        EXPECT_GE(redSpread(), c.minSpread);
        EXPECT_LE(redSpread(), c.maxSpread);
    }
    MeshPtr full = collector.TerrainMesh(terrain);
    Collect();
    EXPECT_EQ(collector.TerrainMesh(terrain), full) << "built again only when the quality changes";
}

TEST_F(SceneFrameTest, PlayingEffectsDrawGlowingSparksUntilTheyEnd) {
    SceneObject& o = device.scene().CreateObject("Sparks");
    o.GetTransform().SetPosition({0.f, 0.f, 10.f});
    ParticleEffect& burst = o.AddComponent<ParticleEffect>(0.5f);
    EXPECT_EQ(Collect().stats.particles, 0); // not playing yet
    burst.Play();
    device.Frame();
    SceneFrame frame = Collect();
    ASSERT_GT(frame.stats.particles, 5);
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_GT(frame.batches[0].instances[0].color.a, 1.f);
    EXPECT_FALSE(frame.batches[0].transparent);
    for (auto& i : frame.batches[0].instances) EXPECT_LT(glm::distance(Vector3(i.model[3]), Vector3(0.f, 0.f, 10.f)), 2.f);
    device.Frame(30); // past its half second
    EXPECT_EQ(Collect().stats.particles, 0);
    o.GetTransform().SetPosition({0.f, 0.f, 500.f}); // beyond the far plane
    burst.SetLoop(true);
    burst.Play();
    EXPECT_EQ(Collect().stats.particles, 0);
}

TEST_F(SceneFrameTest, UnknownMeshesAndNoCameraDrawNothing) {
    Put("Models/Unicorn", {0.f, 0.f, 10.f});
    SceneFrame frame = Collect();
    EXPECT_EQ(frame.stats.missingMeshes, 1);
    EXPECT_TRUE(frame.batches.empty());

    Put("Primitive/Cube", {0.f, 0.f, 10.f});
    camera->GetObject().SetTag("Untagged");
    frame = Collect();
    EXPECT_FALSE(frame.hasCamera);
    EXPECT_TRUE(frame.batches.empty());
}

TEST_F(SceneFrameTest, SunMoonFogAmbientAndSkyComeFromTheLightsAndSettings) {
    SceneObject& sun = device.scene().CreateObject("Sun");
    sun.GetTransform().SetRotation(Euler(90.f, 0.f, 0.f)); // noon: shining straight down
    Light& sunLight = sun.AddComponent<Light>(LightType::Directional);
    sunLight.SetIntensity(0.8f);
    SceneObject& moon = device.scene().CreateObject("Moon");
    moon.GetTransform().SetRotation(Euler(-90.f, 0.f, 0.f));
    moon.AddComponent<Light>(LightType::Directional).SetIntensity(0.f); // below the horizon: off
    SceneObject& fire = device.scene().CreateObject("Fire");
    fire.GetTransform().SetPosition({0.f, 0.f, 20.f});
    fire.AddComponent<Light>(LightType::Point).SetRange(5.f);

    RenderSettings& settings = RenderSettings::Of(device.app);
    settings.SetFog(true);
    settings.SetFogMode(FogMode::ExponentialSquared);
    settings.SetFogDensity(0.01f);
    settings.SetAmbientLight(Color{0.5f, 0.4f, 0.3f});
    settings.SetAmbientIntensity(0.5f);

    SceneFrame frame = Collect();
    ASSERT_EQ(frame.directional.size(), 1u); // the moon is off
    EXPECT_NEAR(frame.directional[0].direction.y, -1.f, 1e-5f);
    EXPECT_NEAR(frame.directional[0].color.x, 0.8f, 1e-5f);
    ASSERT_EQ(frame.points.size(), 1u);
    EXPECT_EQ(frame.points[0].range, 5.f);
    EXPECT_EQ(frame.fogMode, 3);
    EXPECT_FLOAT_EQ(frame.fogDensity, 0.01f);
    EXPECT_NEAR(frame.ambient.x, 0.25f, 1e-6f);
    EXPECT_GT(frame.sky.zenith.z, 0.6f); // a day sky with the sun high

    sunLight.SetEnabled(false); // night: the moon is up
    moon.GetComponent<Light>()->SetIntensity(0.2f);
    frame = Collect();
    EXPECT_LT(frame.sky.zenith.z, 0.2f);
    EXPECT_GT(frame.sky.stars, 0.5f);

    settings.SetFog(false);
    EXPECT_EQ(Collect().fogMode, 0);
}

} // namespace
} // namespace ew::render
