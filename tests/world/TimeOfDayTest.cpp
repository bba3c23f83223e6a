/*
 * Checks the day clock and what hangs on it: lights, fog, ambient light, sky, saved time, debug
 * panel and ambience volumes. BuildTime authors a clock with straight-line curves on a test
 * device, and the tests then step frames of 1/50 s and compare the results with plain arithmetic
 * on the normalized time, where 0 is midnight and 0.5 is noon. Saved preferences have to be set
 * before the clock object is activated, because creation reads them. The ambience test needs no
 * clock: it writes the published time in GameStatics itself.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/math/Rotation.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiDriver.h"
#include "game/core/GameStatics.h"
#include "game/core/MonoSingleton.h"
#include "game/world/AmbienceController.h"
#include "game/world/TimeOfDay.h"
#include "testkit/MathExpect.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ew::game {
namespace {

using testkit::TestDevice;
using testkit::VecNear;

constexpr float kScreenHeight = 720.f;

// Straight-line curves, so every driven value is plain arithmetic on t: the sun 4t - 1 (shining
// after six in the morning), the moon 1 - 4t (before six), fog density 0.01 t, sky blend t and
// every colour the grey (t, t, t).
float SunAt(float t) { return std::max(0.f, 4.f * t - 1.f); }
// Sun and moon never shine together: both functions are 0 at t = 0.25, and on either side of it
// one of them is clamped to 0.
float MoonAt(float t) { return std::max(0.f, 1.f - 4.f * t); }
Color GreyAt(float t) { return {t, t, t, 1.f}; }
// The second list holds a single alpha key of 1, which keeps the colour opaque over the whole
// range and matches the alpha that GreyAt expects.
Gradient BlackToWhite() { return Gradient({{Color::black, 0.f}, {Color::white, 1.f}}, {{1.f, 0.f}}); }

// Plain pointers into the device's scene, which owns the objects, so a Built must not be used
// after its device is gone. The sun and moon are filled in even when they were not assigned to the
// clock, which lets a test check that they were left alone.
struct Built {
    TimeOfDay* time = nullptr;
    Light* sun = nullptr;
    Light* moon = nullptr;
    MaterialPtr sky;
};

// Leaving out withSun or withMoon still creates that light but does not hand it to the clock.
// Preferences and render settings that creation should see must be in place before this call,
// since the clock starts inside it.
Built BuildTime(TestDevice& device, bool withSun = true, bool withMoon = true) {
    Built b;
    SceneObject& root = device.scene().CreateObject("Day Night");
    root.SetActive(false); // wakes up once authored
    b.sun = &device.scene().CreateObject("Sun", &root).AddComponent<Light>(LightType::Directional);
    b.moon = &device.scene().CreateObject("Moon", &root).AddComponent<Light>(LightType::Directional);
    b.sky = std::make_shared<Material>("Sky");
    TimeOfDay& time = root.AddComponent<TimeOfDay>();
    if (withSun) time.m_Sun = Ref<Light>(b.sun);
    if (withMoon) time.m_Moon = Ref<Light>(b.moon);
    // The arguments are start time, start value, end time, end value. From -1 at 0 to 3 at 1 gives
    // 4t - 1, so 1 at noon; the part below zero is meant to come out as a dark light.
    time.m_SunIntensity = Curve::Linear(0.f, -1.f, 1.f, 3.f);
    time.m_MoonIntensity = Curve::Linear(0.f, 1.f, 1.f, -3.f);
    time.m_FogIntensity = Curve::Linear(0.f, 0.f, 1.f, 0.01f);
    time.m_SkyboxBlend = Curve::Linear(0.f, 0.f, 1.f, 1.f);
    time.m_FogColor = BlackToWhite();
    time.m_AmbientLightColor = BlackToWhite();
    time.m_SunColor = BlackToWhite();
    time.m_MoonColor = BlackToWhite();
    time.m_Skybox = b.sky;
    // Activation is what starts the clock, so the lights, curves and sky have to be assigned above
    // this line.
    root.SetActive(true);
    b.time = &time;
    return b;
}

class TimeOfDayTest : public ::testing::Test {
protected:
    TimeOfDayTest() : driver(device.app) { GetUi(device.app).SetScreenSize({1280.f, kScreenHeight}); }

    // Holds the clock at t and lets the frame apply it.
    void HoldAt(float t, int frames = 1) {
        // Stopping comes first, so that the frame applies exactly t and not t plus one frame's
        // increment.
        built.time->m_StopTime = true;
        built.time->SetNormalizedTime(t);
        device.Frame(frames);
    }
    RenderSettings& settings() { return RenderSettings::Of(device.app); }
    // The panels' space has y down from the top; the driver's screen has y up.
    Vector2 Screen(float guiX, float guiY) const { return {guiX, kScreenHeight - guiY}; }

    // Declared before the driver, which is constructed from this device's app; members are built
    // in declaration order.
    TestDevice device;
    UiDriver driver;
    Built built;
};

TEST_F(TimeOfDayTest, CreationReadsTheSavedTimeOrStartsAtTheDefaultHour) {
    enum class Saved { None, Float, Text, Int };
    struct Case {
        const char* name;
        Saved saved;
        float value;
        float expectedTime;
        int expectedHour;
        ET::TimeOfDay expectedState;
        const char* warning; // the whole line; nullptr: no line
    };
    // The hour is the whole part of 24t: 0.8 gives 19.2 and so hour 19. Values outside one day
    // keep their fraction, so 1.25 becomes 0.25, while a value of the wrong type falls back to
    // hour 10 just as an absent one does, but with a warning.
    const Case cases[] = {
        {"new world", Saved::None, 0.f, 10.f / 24.f, 10, ET::TimeOfDay::Day, nullptr},
        {"evening", Saved::Float, 0.8f, 0.8f, 19, ET::TimeOfDay::Night, nullptr},
        {"midnight", Saved::Float, 0.f, 0.f, 0, ET::TimeOfDay::Night, nullptr},
        {"past one wraps", Saved::Float, 1.25f, 0.25f, 6, ET::TimeOfDay::Night,
         "[TimeOfDay] - The saved \"DAY_TIME\" 1.25 lies outside 0..1; wrapped to 0.25."},
        {"below zero wraps", Saved::Float, -0.25f, 0.75f, 18, ET::TimeOfDay::Night,
         "[TimeOfDay] - The saved \"DAY_TIME\" -0.25 lies outside 0..1; wrapped to 0.75."},
        {"text is no time", Saved::Text, 0.f, 10.f / 24.f, 10, ET::TimeOfDay::Day,
         "[TimeOfDay] - The saved \"DAY_TIME\" is not a time; starting at hour 10."},
        {"int is no time", Saved::Int, 0.f, 10.f / 24.f, 10, ET::TimeOfDay::Day,
         "[TimeOfDay] - The saved \"DAY_TIME\" is not a time; starting at hour 10."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device for each case, since saved preferences and log lines from one case would
        // spoil the next.
        TestDevice d;
        if (c.saved == Saved::Float) d.app.Prefs().SetFloat("DAY_TIME", c.value);
        if (c.saved == Saved::Text) d.app.Prefs().SetString("DAY_TIME", "noon");
        if (c.saved == Saved::Int) d.app.Prefs().SetInt("DAY_TIME", 1);
        Built b = BuildTime(d);
        ASSERT_TRUE(b.time->IsRunning());
        EXPECT_NEAR(b.time->NormalizedTime(), c.expectedTime, 1e-6f);
        EXPECT_EQ(b.time->CurrentHour(), c.expectedHour);
        EXPECT_EQ(b.time->State.Get(), c.expectedState);
        // No test has set a duration here, so this pins the default day of 900 seconds.
        EXPECT_FLOAT_EQ(b.time->TimeIncrement(), 1.f / 900.f);
        if (c.warning) {
            EXPECT_TRUE(d.log.Contains(LogLevel::Warning, c.warning));
        } else {
            EXPECT_EQ(d.log.Count("[TimeOfDay]"), 0);
        }
        EXPECT_EQ(RenderSettings::Of(d.app).GetFogMode(), FogMode::ExponentialSquared);
    }
}

TEST_F(TimeOfDayTest, CreationAppliesTheAuthoredFogMode) {
    // Starts from a mode that is neither the default nor the authored one, so the expected
    // Exponential can only come from the clock's creation.
    settings().SetFogMode(FogMode::Linear);
    SceneObject& root = device.scene().CreateObject("Day Night");
    root.SetActive(false);
    TimeOfDay& time = root.AddComponent<TimeOfDay>();
    time.m_Sun = Ref<Light>(&root.AddComponent<Light>(LightType::Directional));
    time.m_Moon = Ref<Light>(&device.scene().CreateObject("Moon", &root).AddComponent<Light>(LightType::Directional));
    time.m_FogMode = FogMode::Exponential;
    root.SetActive(true);
    EXPECT_EQ(settings().GetFogMode(), FogMode::Exponential);
}

TEST_F(TimeOfDayTest, ADayOfNineHundredSecondsMakesAnHourLastThirtySevenAndAHalfSeconds) {
    device.app.Prefs().SetFloat("DAY_TIME", 0.f);
    built = BuildTime(device);
    EXPECT_FLOAT_EQ(built.time->TimeIncrement(), 1.f / 900.f);

    // At 50 frames a second, 1870 frames are 37.4 s. An hour is 900 / 24 = 37.5 s, so this stops
    // just before the change and the next 10 frames step over it.
    device.Frame(1870); // 37.4 s
    EXPECT_EQ(built.time->CurrentHour(), 0);
    device.Frame(10); // 37.6 s
    EXPECT_EQ(built.time->CurrentHour(), 1);
    EXPECT_NEAR(built.time->NormalizedTime(), 37.6f / 900.f, 1e-5f);
    // The clock also publishes its time in GameStatics, where the ambience reads it.
    EXPECT_FLOAT_EQ(GameStatics::Of(device.app).NormalizedTime, built.time->NormalizedTime());
}

TEST_F(TimeOfDayTest, TheSetterWrapsIntoOneDay) {
    struct Case {
        float value;
        float time;
        int hour;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and the infinities have no fraction to keep and become 0. The value -1e-9 is the subtle
    // one: adding 1 to it rounds to exactly 1 in a float, which would break the rule that the time
    // stays below 1, so it has to end up at 0.
    const Case cases[] = {
        {1.25f, 0.25f, 6}, {nan, 0.f, 0},      {inf, 0.f, 0},        {-inf, 0.f, 0},   {0.5f, 0.5f, 12},
        {1.f, 0.f, 0},     {-0.25f, 0.75f, 18}, {-1e-9f, 0.f, 0},    {0.999f, 0.999f, 23}, {7.75f, 0.75f, 18},
    };
    built = BuildTime(device);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        built.time->SetNormalizedTime(c.value);
        // Read straight after the setter, with no frame between: time and hour change together and
        // at once.
        EXPECT_NEAR(built.time->NormalizedTime(), c.time, 1e-6f);
        EXPECT_GE(built.time->NormalizedTime(), 0.f);
        EXPECT_LT(built.time->NormalizedTime(), 1.f);
        EXPECT_EQ(built.time->CurrentHour(), c.hour);
    }
}

TEST_F(TimeOfDayTest, SixInTheMorningAndSixInTheEveningAreNight) {
    struct Case {
        float t;
        ET::TimeOfDay state;
    };
    // Day is the open range between 0.25 and 0.75. Both ends belong to night, and the neighbours
    // 0.0001 away pin down on which side each change happens.
    const Case cases[] = {
        {0.f, ET::TimeOfDay::Night},     {0.2499f, ET::TimeOfDay::Night}, {0.25f, ET::TimeOfDay::Night},
        {0.2501f, ET::TimeOfDay::Day},   {0.5f, ET::TimeOfDay::Day},      {0.7499f, ET::TimeOfDay::Day},
        {0.75f, ET::TimeOfDay::Night},   {0.9f, ET::TimeOfDay::Night},
    };
    built = BuildTime(device);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        HoldAt(c.t);
        EXPECT_EQ(built.time->State.Get(), c.state);
        // The static function has to agree with the state the running clock reaches through a
        // frame.
        EXPECT_EQ(TimeOfDay::StateAt(c.t), c.state);
    }
}

TEST_F(TimeOfDayTest, StateListenersHearEachSunriseAndSunsetOnce) {
    device.app.Prefs().SetFloat("DAY_TIME", 0.f);
    built = BuildTime(device);
    std::vector<ET::TimeOfDay> heard;
    built.time->State.AddChangeListener(Callback<>(*built.time, [&] { heard.push_back(built.time->State.Get()); }));
    // Shortened after creation, so a whole day passes in 10 s: the clock starts at midnight, turns
    // to day after about 2.5 s and back to night after about 7.5 s. Wrapping at midnight goes from
    // night to night and must not call the listener.
    built.time->SetDayDuration(10);

    device.Frame(500); // one whole day of 10 s
    EXPECT_EQ(heard, (std::vector<ET::TimeOfDay>{ET::TimeOfDay::Day, ET::TimeOfDay::Night}));
    EXPECT_EQ(built.time->State.Get(), ET::TimeOfDay::Night);
}

TEST_F(TimeOfDayTest, EachFrameDrivesLightsFogAmbientAndSky) {
    // The sine and cosine of 45 degrees. The sun's angle is 360t - 90, so t = 0.125 gives -45
    // degrees and t = 0.8 gives 198. The moon turns by the negated angle, which flips the y of its
    // forward vector and keeps z.
    const float s = std::sqrt(0.5f);
    struct Case {
        float t;
        Vector3 sunForward;
        Vector3 moonForward;
    };
    // Axis (1, 0, 0): the sun rises in front (+Z) at six, stands overhead at noon; the moon is opposite.
    const Case cases[] = {
        {0.f, {0.f, 1.f, 0.f}, {0.f, -1.f, 0.f}},
        {0.125f, {0.f, s, s}, {0.f, -s, s}},
        {0.375f, {0.f, -s, s}, {0.f, s, s}},
        {0.5f, {0.f, -1.f, 0.f}, {0.f, 1.f, 0.f}},
        {0.8f, {0.f, -std::sin(glm::radians(198.f)), std::cos(glm::radians(198.f))},
         {0.f, std::sin(glm::radians(198.f)), std::cos(glm::radians(198.f))}},
    };
    built = BuildTime(device);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        HoldAt(c.t, 2); // the ambient intensity follows the sun one frame late
        EXPECT_TRUE(VecNear(built.sun->GetTransform().Forward(), c.sunForward));
        EXPECT_TRUE(VecNear(built.moon->GetTransform().Forward(), c.moonForward));
        EXPECT_NEAR(built.sun->Intensity(), SunAt(c.t), 1e-5f);
        EXPECT_NEAR(built.moon->Intensity(), MoonAt(c.t), 1e-5f);
        // A light is switched off once its intensity has been clamped to 0. At t = 0.8 the moon's
        // curve gives -2.2, so it is disabled while the sun shines at 2.2.
        EXPECT_EQ(built.sun->Enabled(), SunAt(c.t) > 0.f);
        EXPECT_EQ(built.moon->Enabled(), MoonAt(c.t) > 0.f);
        EXPECT_TRUE(Approximately(built.sun->GetColor(), GreyAt(c.t)));
        EXPECT_TRUE(Approximately(built.moon->GetColor(), GreyAt(c.t)));
        EXPECT_NEAR(settings().FogDensity(), 0.01f * c.t, 1e-6f);
        EXPECT_TRUE(Approximately(settings().FogColor(), GreyAt(c.t)));
        EXPECT_TRUE(Approximately(settings().AmbientLight(), GreyAt(c.t)));
        // Ambient intensity follows the sun but is capped at 1: the sun's 2.2 at t = 0.8 still
        // gives 1.
        EXPECT_NEAR(settings().AmbientIntensity(), std::min(1.f, SunAt(c.t)), 1e-5f);
        EXPECT_NEAR(built.sky->GetFloat("_Blend"), c.t, 1e-5f);
        EXPECT_FLOAT_EQ(GameStatics::Of(device.app).NormalizedTime, c.t);
    }
}

TEST_F(TimeOfDayTest, TheLightsTurnAboutTheAuthoredAxis) {
    built = BuildTime(device);
    // Changed after creation, so the axis has to be read again when the frame is applied and not
    // just once at the start.
    built.time->m_RotationAxis = {0.f, 1.f, 0.f};
    HoldAt(0.5f); // 90 degrees about Y: the sun faces +X, the moon -X
    EXPECT_TRUE(VecNear(built.sun->GetTransform().Forward(), {1.f, 0.f, 0.f}));
    EXPECT_TRUE(VecNear(built.moon->GetTransform().Forward(), {-1.f, 0.f, 0.f}));
}

TEST_F(TimeOfDayTest, StoppedTimeStandsStillButLightsAndFogFollowEveryFrame) {
    built = BuildTime(device);
    HoldAt(0.5f);
    // Someone else disturbs the scene; the next frame puts it back from the unchanged time.
    settings().SetFogDensity(0.5f);
    settings().SetFogColor(Color::red);
    built.sun->SetIntensity(0.f);
    built.sun->GetTransform().SetRotation(Euler(0.f, 0.f, 0.f));
    // At noon the moon's curve gives -1, clamped to 0, so the next frame has to switch it off
    // again.
    built.moon->SetEnabled(true);
    device.Frame(50);
    EXPECT_FLOAT_EQ(built.time->NormalizedTime(), 0.5f);
    EXPECT_EQ(built.time->CurrentHour(), 12);
    EXPECT_NEAR(settings().FogDensity(), 0.005f, 1e-6f);
    EXPECT_TRUE(Approximately(settings().FogColor(), GreyAt(0.5f)));
    EXPECT_NEAR(built.sun->Intensity(), 1.f, 1e-5f);
    EXPECT_TRUE(VecNear(built.sun->GetTransform().Forward(), {0.f, -1.f, 0.f}));
    EXPECT_FALSE(built.moon->Enabled());

    built.time->m_StopTime = false;
    device.Frame(50);
    // 50 frames are one second, so 1/900 of a day is added. The time spent stopped is not caught
    // up.
    EXPECT_NEAR(built.time->NormalizedTime(), 0.5f + 1.f / 900.f, 1e-6f);
}

TEST_F(TimeOfDayTest, TheTimeIsSavedEveryUpdateIntervalOfGameTime) {
    built = BuildTime(device);
    Preferences& prefs = device.app.Prefs();
    // A saved time lies in 0..1, so -1 cannot be mistaken for one.
    constexpr float kUnsaved = -1.f; // put back after each save, to see the next one
    std::vector<double> saveTimes;
    // 16 s leave room for saves near 5, 10 and 15 s, even when each comes up to two frames late,
    // but not for a fourth.
    for (int frame = 0; frame < 16 * 50; ++frame) {
        device.Frame();
        if (!prefs.HasKey("DAY_TIME") || prefs.GetFloat("DAY_TIME") == kUnsaved) continue;
        saveTimes.push_back(device.app.Time().Time());
        EXPECT_FLOAT_EQ(prefs.GetFloat("DAY_TIME"), built.time->NormalizedTime());
        prefs.SetFloat("DAY_TIME", kUnsaved);
    }
    ASSERT_EQ(saveTimes.size(), 3u);
    EXPECT_GE(saveTimes[0], 5.0 - 1e-6);
    EXPECT_LT(saveTimes[0], 5.0 + 2 * TestDevice::kFrame);
    for (size_t i = 1; i < saveTimes.size(); ++i) {
        EXPECT_GE(saveTimes[i] - saveTimes[i - 1], 5.0 - 1e-6);
        EXPECT_LT(saveTimes[i] - saveTimes[i - 1], 5.0 + 2 * TestDevice::kFrame);
    }

    // A re-entering device continues from what was saved.
    prefs.SetFloat("DAY_TIME", 0.6f);
    TestDevice next;
    // The new device has its own preferences, so the value is carried over by hand, and before
    // BuildTime reads it.
    next.app.Prefs().SetFloat("DAY_TIME", prefs.GetFloat("DAY_TIME"));
    Built again = BuildTime(next);
    EXPECT_FLOAT_EQ(again.time->NormalizedTime(), 0.6f);
}

TEST_F(TimeOfDayTest, WithoutBothLightsNothingRuns) {
    struct Case {
        const char* name;
        bool sun, moon;
    };
    const Case cases[] = {{"no sun", false, true}, {"no moon", true, false}, {"no lights", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDevice d;
        GetUi(d.app).SetScreenSize({1280.f, kScreenHeight});
        RenderSettings& fog = RenderSettings::Of(d.app);
        // Unusual values are planted in everything the clock would write, so a single stray write
        // shows up in the checks below.
        fog.SetFogMode(FogMode::Linear);
        fog.SetFogDensity(0.123f);
        GameStatics::Of(d.app).NormalizedTime = 0.33f;
        Built b = BuildTime(d, c.sun, c.moon);
        b.time->m_ShowGUI = true;
        // 300 frames are 6 s, longer than the 5 s save interval, so the absent saved time below
        // means that saving is off too. It also shows that the error is logged once and not per
        // frame.
        d.Frame(300);

        EXPECT_FALSE(b.time->IsRunning());
        EXPECT_EQ(d.log.Count("[TimeOfDay]"), 1);
        EXPECT_TRUE(d.log.Contains(LogLevel::Error,
                                   "[TimeOfDay] - The sun or the moon light is not assigned; the time of day stays off."));
        EXPECT_FLOAT_EQ(b.time->NormalizedTime(), 0.f);
        // The hour is not derived from the time here: a clock that never ran still holds its
        // initial hour 6 beside its initial time 0.
        EXPECT_EQ(b.time->CurrentHour(), 6);
        EXPECT_EQ(fog.GetFogMode(), FogMode::Linear);
        EXPECT_FLOAT_EQ(fog.FogDensity(), 0.123f);
        EXPECT_FLOAT_EQ(GameStatics::Of(d.app).NormalizedTime, 0.33f);
        EXPECT_FALSE(d.app.Prefs().HasKey("DAY_TIME"));
        // Running at the default hour would have set the sun to 4 * 10/24 - 1, about 0.67, and the
        // moon to 0. Even a light that was assigned keeps its 1 when the other is absent.
        EXPECT_FLOAT_EQ(b.sun->Intensity(), 1.f);
        EXPECT_FLOAT_EQ(b.moon->Intensity(), 1.f);
        EXPECT_TRUE(GetUi(d.app).Gui().Commands().empty());
    }
}

TEST_F(TimeOfDayTest, ALightDestroyedLaterIsLeftOutWithOneLogLine) {
    built = BuildTime(device);
    device.app.Destroy(built.sun->GetObject());
    // Many frames run with the sun gone, so one log line proves that the loss is reported once.
    device.Frame(100);
    EXPECT_EQ(device.log.Count("[TimeOfDay]"), 1);
    EXPECT_TRUE(device.log.Contains(LogLevel::Error, "[TimeOfDay] - The sun or the moon light is gone; it is no longer driven."));
    // The rest keeps working without the sun: at t = 0.1 the moon gives 1 - 0.4 = 0.6 and the fog
    // 0.01 * 0.1 = 0.001.
    HoldAt(0.1f);
    EXPECT_NEAR(built.moon->Intensity(), MoonAt(0.1f), 1e-5f);
    EXPECT_NEAR(settings().FogDensity(), 0.001f, 1e-6f);
}

// ---- the debug panel ----

TEST_F(TimeOfDayTest, ThePanelShowsItsRowsInAColumn) {
    built = BuildTime(device);
    device.Frame();
    EXPECT_TRUE(GetUi(device.app).Gui().Commands().empty()); // hidden by default

    built.time->m_ShowGUI = true;
    HoldAt(10.f / 24.f);
    const auto& shown = GetUi(device.app).Gui().Commands();
    ASSERT_EQ(shown.size(), 5u);
    using K = GuiCommand::Kind;
    struct Row {
        K kind;
        Rect rect;
        std::string text;
        float value, min, max;
    };
    // Rows are 20 high and start 24 apart, from 8 down to 104. The tap positions in the slider
    // tests below depend on these rectangles, so moving a row means changing those too.
    const Row rows[] = {
        {K::Toggle, {8, 8, 128, 20}, "Stop Time?", 1.f, 0.f, 1.f},
        {K::Label, {8, 32, 128, 20}, "Time: 10 AM", 0.f, 0.f, 0.f},
        {K::Slider, {8, 56, 128, 20}, "", 10.f / 24.f, 0.f, 1.f},
        {K::Label, {8, 80, 256, 20}, "Day Duration: 900 seconds", 0.f, 0.f, 0.f},
        {K::Slider, {8, 104, 128, 20}, "", 900.f, 0.f, 1000.f},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].kind, rows[i].kind);
        EXPECT_EQ(shown[i].rect, rows[i].rect);
        EXPECT_EQ(shown[i].text, rows[i].text);
        EXPECT_NEAR(shown[i].value, rows[i].value, 1e-6f);
        EXPECT_FLOAT_EQ(shown[i].min, rows[i].min);
        EXPECT_FLOAT_EQ(shown[i].max, rows[i].max);
    }
}

TEST_F(TimeOfDayTest, ThePanelNamesTheHourWithAmOrPm) {
    struct Case {
        float t;
        const char* label;
    };
    // The hour stays on the 24-hour scale and only the suffix changes at noon, hence "18 PM".
    // 0.4999 is hour 11.998, which is cut to 11 and not rounded up.
    const Case cases[] = {{0.f, "Time: 0 AM"},     {0.25f, "Time: 6 AM"},   {0.4999f, "Time: 11 AM"},
                          {0.5f, "Time: 12 PM"},   {0.75f, "Time: 18 PM"},  {0.999f, "Time: 23 PM"}};
    built = BuildTime(device);
    built.time->m_ShowGUI = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        HoldAt(c.t);
        ASSERT_EQ(GetUi(device.app).Gui().Commands().size(), 5u);
        EXPECT_EQ(GetUi(device.app).Gui().Commands()[1].text, c.label);
    }
}

TEST_F(TimeOfDayTest, TheTimeSliderMovesTheTimeOnlyWhileItIsStopped) {
    built = BuildTime(device);
    built.time->m_ShowGUI = true;
    // The panel has to be drawn once before there is anything to tap.
    device.Frame();
    const float before = built.time->NormalizedTime();
    // The slider spans x from 8 to 136 and y from 56 to 76, so this hits three quarters of its
    // width at mid height. The check below allows just one frame of normal running, 0.02 s of 900,
    // and no jump to 0.75.
    driver.TapGui({8.f + 128.f * 0.75f, 66.f}); // running: the slider only shows the time
    device.Frame();
    EXPECT_NEAR(built.time->NormalizedTime(), before + 1.f / 50.f / 900.f, 1e-6f);

    driver.TapGui({20.f, 18.f}); // "Stop Time?"
    device.Frame();
    ASSERT_TRUE(built.time->m_StopTime);
    driver.TapGui({8.f + 128.f * 0.75f, 66.f});
    device.Frame();
    EXPECT_FLOAT_EQ(built.time->NormalizedTime(), 0.75f);
    EXPECT_EQ(built.time->CurrentHour(), 18);

    // Dragging to the far right end reaches 1, which is midnight again.
    driver.Press(Screen(8.f + 64.f, 66.f));
    // Far beyond the slider's right end at 136, so the value is held at its maximum of 1, which
    // the setter then wraps to 0.
    driver.MoveTo(Screen(600.f, 66.f));
    driver.Release();
    device.Frame();
    EXPECT_FLOAT_EQ(built.time->NormalizedTime(), 0.f);
    EXPECT_EQ(built.time->CurrentHour(), 0);
    // Time and hour are already right; this further frame lets the state and the lights follow
    // from them.
    device.Frame();
    EXPECT_EQ(built.time->State.Get(), ET::TimeOfDay::Night);
    EXPECT_EQ(built.moon->Intensity(), 1.f);

    driver.TapGui({20.f, 18.f});
    device.Frame();
    EXPECT_FALSE(built.time->m_StopTime);
}

TEST_F(TimeOfDayTest, TheDurationSliderSetsTheDayLengthAndZeroStopsTheClock) {
    built = BuildTime(device);
    built.time->m_ShowGUI = true;
    device.Frame();

    // Half of the slider's 0..1000 range. The y of 114 is the middle of the row that starts at
    // 104.
    driver.TapGui({8.f + 64.f, 114.f}); // the middle: 500 s
    device.Frame();
    EXPECT_EQ(built.time->m_DayDuration, 500);
    EXPECT_FLOAT_EQ(built.time->TimeIncrement(), 1.f / 500.f);
    // The label is checked after another frame, drawn when the new duration is already in place.
    device.Frame();
    EXPECT_EQ(GetUi(device.app).Gui().Commands()[3].text, "Day Duration: 500 seconds");

    driver.Press(Screen(8.f + 64.f, 114.f)); // dragged past the left end: 0
    driver.MoveTo(Screen(0.f, 114.f));
    driver.Release();
    device.Frame();
    EXPECT_EQ(built.time->m_DayDuration, 0);
    // A day of 0 seconds has no finite 1/duration, so the increment is 0 and the time holds still
    // instead of turning infinite or NaN.
    EXPECT_FLOAT_EQ(built.time->TimeIncrement(), 0.f);
    const float held = built.time->NormalizedTime();
    // Disturbed on purpose: the fog comes back only if frames are still applied while the
    // increment is 0.
    settings().SetFogDensity(0.5f);
    device.Frame(100);
    EXPECT_FLOAT_EQ(built.time->NormalizedTime(), held);
    EXPECT_TRUE(std::isfinite(built.time->NormalizedTime()));
    EXPECT_NEAR(settings().FogDensity(), 0.01f * held, 1e-6f); // still applied every frame
    EXPECT_EQ(GetUi(device.app).Gui().Commands()[3].text, "Day Duration: 0 seconds");

    driver.TapGui({8.f + 128.f * 0.25f, 114.f}); // 250 s: the clock runs again
    device.Frame();
    // The frame before this one takes the tap and adds no time yet. These 50 frames are one second
    // at the new length, so exactly 1/250 of a day is added.
    device.Frame(50);
    EXPECT_NEAR(built.time->NormalizedTime(), held + 1.f / 250.f, 1e-5f);
}

TEST(TimeOfDayCreation, AnAuthoredDayOfZeroSecondsHoldsTheTime) {
    TestDevice d;
    SceneObject& root = d.scene().CreateObject("Day Night");
    root.SetActive(false);
    TimeOfDay& time = root.AddComponent<TimeOfDay>();
    time.m_Sun = Ref<Light>(&root.AddComponent<Light>(LightType::Directional));
    time.m_Moon = Ref<Light>(&d.scene().CreateObject("Moon", &root).AddComponent<Light>(LightType::Directional));
    // Here the zero is in place before the clock starts, unlike the slider test, where a running
    // clock is brought down to it. Creation must still choose the default hour and then hold it.
    time.m_DayDuration = 0;
    root.SetActive(true);
    d.Frame(100);
    EXPECT_FLOAT_EQ(time.TimeIncrement(), 0.f);
    EXPECT_NEAR(time.NormalizedTime(), 10.f / 24.f, 1e-6f);
    EXPECT_TRUE(d.log.Contains(LogLevel::Warning, "[TimeOfDay] - A day of 0 seconds: the time stands still."));
    EXPECT_EQ(MonoSingleton<TimeOfDay>::Instance(d.app), &time);
}

// ---- the ambience ----

TEST(AmbienceControllerTest, VolumesFollowThePublishedTime) {
    // No clock exists on this device, so the published time stays at what each case writes and
    // nothing overwrites it.
    TestDevice d;
    SceneObject& object = d.scene().CreateObject("Ambience");
    AudioSource& day = d.scene().CreateObject("Day", &object).AddComponent<AudioSource>();
    AudioSource& night = d.scene().CreateObject("Night", &object).AddComponent<AudioSource>();
    AmbienceController& ambience = object.AddComponent<AmbienceController>();
    ambience.m_DaySource = Ref<AudioSource>(&day);
    ambience.m_NightSource = Ref<AudioSource>(&night);
    ambience.m_DayVolCurve = Curve::Linear(0.f, 0.f, 1.f, 1.f);
    ambience.m_NightVolCurve = Curve::Linear(0.f, 1.f, 1.f, 0.f);

    struct Case {
        float t;
        float dayFactor, nightFactor;
        float dayVolume, nightVolume;
    };
    // Each volume is its curve at t times its factor. At 0.9 the day gives 0.9 * 0.7 = 0.63 and
    // the night 0.1 * 0.7 = 0.07. The last case changes the factors at an unchanged time, so they
    // have to be read each frame.
    const Case cases[] = {
        {0.f, 0.7f, 0.7f, 0.f, 0.7f},
        {0.5f, 0.7f, 0.7f, 0.35f, 0.35f},
        {0.9f, 0.7f, 0.7f, 0.63f, 0.07f},
        {0.5f, 1.f, 0.2f, 0.5f, 0.1f},
    };
    // The default factors are checked before the loop overwrites them.
    EXPECT_FLOAT_EQ(ambience.m_DayVolFactor, 0.7f);
    EXPECT_FLOAT_EQ(ambience.m_NightVolFactor, 0.7f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ambience.m_DayVolFactor = c.dayFactor;
        ambience.m_NightVolFactor = c.nightFactor;
        GameStatics::Of(d.app).NormalizedTime = c.t;
        d.Frame();
        EXPECT_NEAR(day.Volume(), c.dayVolume, 1e-5f);
        EXPECT_NEAR(night.Volume(), c.nightVolume, 1e-5f);
    }

    // A source that is gone is skipped; the other still follows.
    d.app.Destroy(night.GetObject());
    GameStatics::Of(d.app).NormalizedTime = 0.2f;
    d.Frame(2);
    // The day factor is still 1 from the last case, so the volume equals the curve's 0.2.
    EXPECT_NEAR(day.Volume(), 0.2f * 1.f, 1e-5f);
}

} // namespace
} // namespace ew::game
