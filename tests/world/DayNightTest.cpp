/*
 * Checks the island's day and night: the curves and colours that describe it, the scene built from
 * them, and the two ambience sounds. The scene tests build the sky on a test device, stop its
 * clock at a chosen time and read what the lights, render settings and audio sources then show.
 * Time runs from 0 to 1, with midnight at both ends and noon at 0.5. The curve and clip tests need
 * no scene and look at the data itself, above all at the seam where a cycle starts again.
 */
#include "content/world/DayNight.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "game/core/MonoSingleton.h"
#include "game/world/AmbienceController.h"
#include "game/world/TimeOfDay.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ew::content {
namespace {

using game::TimeOfDay;
using testkit::TestDevice;

TEST(DayNightLookTest, EveryCurveMeetsItselfAtMidnight) {
    // Time jumps from 1 back to 0 at midnight, so a curve with different ends would make light,
    // fog or sound jump there once a day.
    DayNightLook look = IslandDayNight();
    const Curve* curves[] = {&look.sunIntensity, &look.moonIntensity, &look.fogDensity,
                             &look.skyboxBlend,  &look.dayVolume,     &look.nightVolume};
    for (const Curve* curve : curves) EXPECT_NEAR(curve->Evaluate(0.f), curve->Evaluate(1.f), 1e-6f);
    const Gradient* gradients[] = {&look.fogColor, &look.ambientColor, &look.sunColor, &look.moonColor};
    for (const Gradient* g : gradients) EXPECT_TRUE(Approximately(g->Evaluate(0.f), g->Evaluate(1.f)));
}

class DayNightSceneTest : public ::testing::Test {
protected:
    // The scene is built before the clock is fetched. A missing clock is asserted only in the
    // first scene test; the others use the pointer directly.
    DayNightSceneTest() {
        root = &BuildDayNight(device.scene());
        time = game::MonoSingleton<TimeOfDay>::Instance(device.app);
    }
    Light* Named(const char* name) {
        SceneObject* o = device.scene().FindObject(name);
        return o ? o->GetComponent<Light>() : nullptr;
    }
    AudioSource* Source(const char* name) {
        SceneObject* o = device.scene().FindObject(name);
        return o ? o->GetComponent<AudioSource>() : nullptr;
    }
    // The clock is stopped before the time is set, or the two frames would carry it past t. Those
    // frames let the lights, sky and sounds take up the new time before a test reads them.
    void HoldAt(float t) {
        time->m_StopTime = true;
        time->SetNormalizedTime(t);
        device.Frame(2);
    }

    TestDevice device;
    SceneObject* root = nullptr;
    TimeOfDay* time = nullptr;
};

TEST_F(DayNightSceneTest, TheBuiltSkyRunsWithItsLightsAndSky) {
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->IsRunning());
    EXPECT_EQ(device.log.Count("[TimeOfDay]"), 0);
    Light* sun = Named("Sun");
    Light* moon = Named("Moon");
    ASSERT_TRUE(sun && moon);
    EXPECT_EQ(time->m_Sun.Get(), sun);
    EXPECT_EQ(time->m_Moon.Get(), moon);
    EXPECT_EQ(sun->Type(), LightType::Directional);
    EXPECT_EQ(moon->Type(), LightType::Directional);
    RenderSettings& settings = RenderSettings::Of(device.app);
    EXPECT_TRUE(settings.Fog());
    ASSERT_TRUE(settings.Skybox());
    EXPECT_EQ(settings.Skybox(), time->m_Skybox);
}

TEST_F(DayNightSceneTest, LightsShineOnlyAboveTheHorizonAndTheSkyFollowsDayAndNight) {
    Light* sun = Named("Sun");
    Light* moon = Named("Moon");
    RenderSettings& settings = RenderSettings::Of(device.app);
    // 96 steps make a quarter of an hour each. Steps 24 and 72 fall exactly on 0.25 and 0.75, the
    // two moments when day and night change over.
    for (int step = 0; step < 96; ++step) {
        const float t = static_cast<float>(step) / 96.f;
        SCOPED_TRACE(t);
        HoldAt(t);
        // Forward pointing up is a light shining from below the ground.
        if (sun->Enabled()) {
            EXPECT_LE(sun->GetTransform().Forward().y, 1e-4f);
        }
        if (moon->Enabled()) {
            EXPECT_LE(moon->GetTransform().Forward().y, 1e-4f);
        }
        // At the two changeovers both lights may be off, since each is then at the horizon. At the
        // other 94 steps at least one must shine.
        EXPECT_TRUE(sun->Enabled() || moon->Enabled() || std::fabs(t - 0.25f) < 1e-6f || std::fabs(t - 0.75f) < 1e-6f)
            << "no light at all";
        const bool day = time->State.Get() == game::ET::TimeOfDay::Day;
        const float blend = settings.SkyBlend();
        EXPECT_GE(blend, 0.f);
        EXPECT_LE(blend, 1.f);
        EXPECT_GT(settings.FogDensity(), 0.f);
        // From 0.35 to 0.65 the sky must be almost wholly the day one, blend near 0. Before 0.15
        // and after 0.85 it must be almost wholly the night one. In between only the range 0 to 1
        // is held.
        if (std::fabs(t - 0.5f) < 0.15f) {
            EXPECT_LT(blend, 0.05f);
        }
        if (std::fabs(t - 0.5f) > 0.35f) {
            EXPECT_GT(blend, 0.95f);
        }
        // Both ends are strict: at exactly 0.25 and 0.75 the state is night.
        EXPECT_EQ(day, t > 0.25f && t < 0.75f);
    }
}

TEST_F(DayNightSceneTest, TheAmbienceLoopsFadeWithTheTime) {
    AudioSource* day = Source("Day Ambience");
    AudioSource* night = Source("Night Ambience");
    ASSERT_TRUE(day && night);
    // Both loops play all the time and only their volumes change, so neither has to be started at
    // dawn or dusk.
    EXPECT_TRUE(day->IsPlaying());
    EXPECT_TRUE(night->IsPlaying());
    EXPECT_TRUE(day->Loop() && night->Loop());

    HoldAt(0.5f);
    EXPECT_NEAR(day->Volume(), 0.7f, 1e-5f);
    EXPECT_NEAR(night->Volume(), 0.f, 1e-5f);
    HoldAt(0.f);
    EXPECT_NEAR(day->Volume(), 0.f, 1e-5f);
    EXPECT_NEAR(night->Volume(), 0.7f, 1e-5f);
}

TEST(DayNightClipsTest, LoopsAreAudibleAndInRange) {
    AudioClipPtr clips[] = {MakeDayAmbienceClip(), MakeNightAmbienceClip()};
    for (const AudioClipPtr& clip : clips) {
        SCOPED_TRACE(clip->Name());
        ASSERT_FALSE(clip->Samples().empty());
        EXPECT_GT(clip->Length(), 1.f);
        float peak = 0.f;
        for (float s : clip->Samples()) {
            // This has to come before the maximum: std::max(peak, NaN) returns peak, so a broken
            // sample would otherwise go unnoticed.
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_LE(peak, 1.f);
        EXPECT_GT(peak, 0.02f);
        // The wrap from the last sample to the first is no louder a step than the sound itself makes.
        const auto& samples = clip->Samples();
        // A loop clicks if its ends do not meet. With a largest step of 0.05 between neighbours,
        // ends of 0.02 and -0.01 pass, as their gap is 0.03.
        float seam = std::fabs(samples.back() - samples.front());
        float largestStep = 0.f;
        for (size_t i = 1; i < samples.size(); ++i) largestStep = std::max(largestStep, std::fabs(samples[i] - samples[i - 1]));
        EXPECT_LE(seam, largestStep);
    }
}

} // namespace
} // namespace ew::content
