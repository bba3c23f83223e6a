/*
 * Exercises cameras, lights, renderers, particle effects and render settings through their data
 * alone; no image is compared. Each test builds a TestDevice, adds components to objects in its
 * scene and reads back what the setters kept, including how out-of-range input is clamped or
 * refused. The camera tests also check that the point conversions, the rays and the matrices agree
 * with one another. Refused input is checked through the device's log as well, so the wording of
 * those warnings is part of what is tested.
 */
#include "engine/math/MathUtil.h"
#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ew {
namespace {

using testkit::TestDevice;

// Compares axis by axis, so a failure shows which component is off.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(RenderCamera, CentreRayLeavesTheNearPlaneAlongForward) {
    TestDevice d;
    auto& o = d.scene().CreateObject("Main Camera");
    o.GetTransform().SetPositionAndRotation({10.f, 2.f, -5.f}, Euler(0.f, 90.f, 0.f));
    auto& cam = o.AddComponent<Camera>();
    Ray centre = cam.ViewportPointToRay({0.5f, 0.5f, 0.f});
    ExpectNear(centre.direction, {1.f, 0.f, 0.f});
    // The ray starts on the near plane, not at the camera: with forward turned to +x, a default
    // near distance of 0.3 moves the origin from 10 to 10.3.
    ExpectNear(centre.origin, {10.3f, 2.f, -5.f});

    // A square 90-degree view: the top right corner ray runs at 45 degrees both ways.
    o.GetTransform().SetPositionAndRotation(Vec3::zero, IdentityRotation());
    cam.SetFieldOfView(90.f);
    cam.SetPixelSize(800, 800);
    Ray corner = cam.ViewportPointToRay({1.f, 1.f, 0.f});
    ExpectNear(corner.direction, glm::normalize(Vector3(1.f, 1.f, 1.f)));
    // Pixel 800 of 800 is viewport 1, so both calls must give the same ray.
    Ray screen = cam.ScreenPointToRay({800.f, 800.f, 0.f});
    ExpectNear(screen.direction, corner.direction);
}

TEST(RenderCamera, WorldAndViewportPointsRoundTripAndMatchTheMatrices) {
    TestDevice d;
    auto& o = d.scene().CreateObject("Cam");
    o.GetTransform().SetPositionAndRotation({3.f, 12.f, 40.f}, Euler(25.f, -130.f, 0.f));
    auto& cam = o.AddComponent<Camera>();
    cam.SetFieldOfView(75.f);
    cam.SetPixelSize(1280, 720);

    // x and y run from 0 to 1 across the view; z is the distance in front of the camera in world
    // units, not a 0 to 1 depth.
    const Vector3 viewports[] = {{0.5f, 0.5f, 10.f}, {0.f, 0.f, 1.f}, {1.f, 1.f, 250.f}, {0.2f, 0.9f, 3.5f}};
    for (const Vector3& v : viewports) {
        Vector3 world = cam.ViewportToWorldPoint(v);
        ExpectNear(cam.WorldToViewportPoint(world), v, 1e-3f);
        Vector3 screen = cam.WorldToScreenPoint(world);
        EXPECT_NEAR(screen.x, v.x * 1280.f, 0.05f);
        EXPECT_NEAR(screen.y, v.y * 720.f, 0.05f);
        // Rounding errors grow with distance, here up to 250 units, hence the wider tolerance.
        ExpectNear(cam.ScreenToWorldPoint(screen), world, 1e-2f);

        // What the desktop client draws lands where the camera says it does.
        Vector4 clip = cam.ProjectionMatrix() * cam.WorldToCameraMatrix() * Vector4(world, 1.f);
        // Dividing by w gives -1 to 1 across the view; halving and adding 0.5 maps that to 0 to 1,
        // so -1 becomes 0 and 1 stays 1.
        EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, v.x, 1e-3f);
        EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, v.y, 1e-3f);
    }
    // A point behind the camera keeps a negative z, which is how a caller can tell it from one in
    // front.
    Vector3 behind = o.GetTransform().Position() - o.GetTransform().Forward() * 5.f;
    EXPECT_NEAR(cam.WorldToViewportPoint(behind).z, -5.f, 1e-4f);
}

TEST(RenderCamera, PlanesStayOrderedAndTheMainCameraIsTagged) {
    TestDevice d;
    auto& o = d.scene().CreateObject("Cam");
    auto& cam = o.AddComponent<Camera>();
    cam.SetFarClipPlane(500.f);
    EXPECT_FLOAT_EQ(cam.FarClipPlane(), 500.f);
    // The test leaves the exact fallback open and fixes only the rule that far stays beyond near.
    cam.SetFarClipPlane(-3.f);
    EXPECT_GT(cam.FarClipPlane(), cam.NearClipPlane());
    cam.SetFieldOfView(400.f);
    EXPECT_FLOAT_EQ(cam.FieldOfView(), 179.f);
    // NaN fails ordinary comparisons, so it needs its own check; the earlier 179 must survive it.
    cam.SetFieldOfView(std::nanf(""));
    EXPECT_FLOAT_EQ(cam.FieldOfView(), 179.f);

    // A camera exists by now, but the lookup goes by tag and this one has none.
    EXPECT_EQ(Camera::Main(d.scene()), nullptr) << "untagged";
    auto& m = d.scene().CreateObject("Main Camera");
    m.SetTag("MainCamera");
    auto& main = m.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(d.scene()), &main);
    main.SetEnabled(false);
    EXPECT_EQ(Camera::Main(d.scene()), nullptr);
}

TEST(RenderData, LightsRenderersAndParticles) {
    TestDevice d;
    auto& sun = d.scene().CreateObject("Sun").AddComponent<Light>(LightType::Directional);
    sun.SetColor(Color::yellow);
    sun.SetIntensity(-2.f);
    EXPECT_EQ(sun.Type(), LightType::Directional);
    EXPECT_EQ(sun.GetColor(), Color::yellow);
    EXPECT_FLOAT_EQ(sun.Intensity(), 0.f);
    // Being on depends on the enabled state, not on brightness: the intensity was just clamped to
    // 0.
    EXPECT_TRUE(sun.IsOn());
    sun.SetEnabled(false);
    EXPECT_FALSE(sun.IsOn());

    // Tinting one preview leaves the shared material and its other users alone.
    auto wood = std::make_shared<Material>("Wood", Color::gray);
    wood->SetMainTexture("planks");
    auto& a = d.scene().CreateObject("A").AddComponent<Renderer>("wall", std::vector<MaterialPtr>{wood});
    auto& b = d.scene().CreateObject("B").AddComponent<Renderer>("wall", std::vector<MaterialPtr>{wood});
    a.SetColor(Color::green);
    EXPECT_EQ(a.GetColor(), Color::green);
    EXPECT_EQ(b.GetColor(), Color::gray);
    EXPECT_EQ(wood->GetColor(), Color::gray);
    // The tint is laid over the shared material, so the texture still comes from it and ClearColor
    // brings back its gray.
    EXPECT_EQ(a.SharedMaterial()->MainTexture(), "planks");
    a.ClearColor();
    EXPECT_EQ(a.GetColor(), Color::gray);
    // The renderer has one material, so slot 0 is the only valid one; a bad slot logs a warning.
    a.SetColor(Color::red, 3);
    EXPECT_TRUE(d.log.Contains(LogLevel::Warning, "[Renderer] - 'A' has no material slot 3."));
    b.SetEnabled(false);
    EXPECT_FALSE(b.IsVisible());

    auto& flash = d.scene().CreateObject("Muzzle").AddComponent<ParticleEffect>(0.1f);
    flash.Play();
    EXPECT_TRUE(flash.IsPlaying());
    // Frames last 0.02 s, so four make 0.08 s and the fifth reaches the effect's 0.1 s.
    d.Frame(4);
    EXPECT_TRUE(flash.IsPlaying());
    d.Frame();
    EXPECT_FALSE(flash.IsPlaying()) << "over after its 0.1 s";
    auto& fire = d.scene().CreateObject("Fire").AddComponent<ParticleEffect>(0.5f, true);
    fire.Play();
    // 100 frames are 2 s, four times the duration; the looping flag keeps it playing.
    d.Frame(100);
    EXPECT_TRUE(fire.IsPlaying());
    fire.Stop();
    EXPECT_FALSE(fire.IsPlaying());
    fire.Play();
    fire.GetObject().SetActive(false);
    EXPECT_FALSE(fire.IsPlaying());
    // Only the two Play calls count; stopping or deactivating does not reset the number.
    EXPECT_EQ(fire.PlayCount(), 2);
}

TEST(RenderData, SettingsArePerDeviceAndChecked) {
    TestDevice a, b;
    auto& s = RenderSettings::Of(a.app);
    EXPECT_EQ(&s, &RenderSettings::Of(a.app));
    s.SetFog(true);
    EXPECT_TRUE(s.SetFogMode(3));
    EXPECT_EQ(s.GetFogMode(), FogMode::ExponentialSquared);
    // A refused mode returns false and leaves the previous one in place.
    EXPECT_FALSE(s.SetFogMode(7));
    EXPECT_EQ(s.GetFogMode(), FogMode::ExponentialSquared);
    EXPECT_TRUE(a.log.Contains(LogLevel::Warning, "[RenderSettings] - 7 is not a fog mode."));
    s.SetFogDensity(-1.f);
    EXPECT_FLOAT_EQ(s.FogDensity(), 0.f);
    s.SetAmbientLight(Color::blue);
    s.SetAmbientIntensity(0.4f);
    EXPECT_EQ(s.AmbientLight(), Color::blue);
    EXPECT_FLOAT_EQ(s.AmbientIntensity(), 0.4f);

    EXPECT_FLOAT_EQ(s.SkyBlend(), 0.f);
    auto sky = std::make_shared<Material>("Sky");
    s.SetSkybox(sky);
    // The blend is set after the skybox was assigned, so SkyBlend must read the material live and
    // not a value kept from SetSkybox.
    sky->SetFloat("_Blend", 0.75f);
    EXPECT_FLOAT_EQ(s.SkyBlend(), 0.75f);

    s.SetTextureLevelsSkipped(4 - 2);
    EXPECT_EQ(s.TextureLevelsSkipped(), 2);
    // The number of skipped levels is held between 0 and 4, so 9 becomes 4 and -1 becomes 0.
    s.SetTextureLevelsSkipped(9);
    EXPECT_EQ(s.TextureLevelsSkipped(), 4);
    s.SetTextureLevelsSkipped(-1);
    EXPECT_EQ(s.TextureLevelsSkipped(), 0);
    EXPECT_EQ(s.TargetFrameRate(), -1);
    s.SetTargetFrameRate(60);
    EXPECT_EQ(s.TargetFrameRate(), 60);

    // The second device still has its defaults although the first one's fog and frame rate were
    // changed.
    auto& other = RenderSettings::Of(b.app);
    EXPECT_FALSE(other.Fog());
    EXPECT_EQ(other.TargetFrameRate(), -1);
}

} // namespace
} // namespace ew
