/*
 * Runs the clock of the map and applies it to lights, fog and sky. Awake restores the saved time
 * and sets the first state before it lets Update run. Update then advances the time, applies it,
 * announces a change between day and night, publishes the time in GameStatics and saves it at
 * intervals. Changes of the time go through SetNormalizedTime, which keeps it in range.
 */
#include "game/world/TimeOfDay.h"

#include "engine/base/Log.h"
#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/Transform.h"
#include "engine/math/Rotation.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Light.h"
#include "engine/ui/UiService.h"
#include "game/core/GameStatics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace ew::game {

namespace {

// Normalized time per second for a day of that many seconds. A day of no seconds would need an
// infinite step, so the clock stands still instead.
float IncrementFor(std::int32_t daySeconds) { return daySeconds == 0 ? 0.f : 1.f / static_cast<float>(daySeconds); }

} // namespace

// Both borders count as night: hour 18 is 0.75 and gives Night, while hour 10 is about 0.417 and
// gives Day.
ET::TimeOfDay TimeOfDay::StateAt(float normalizedTime) {
    return normalizedTime > 0.25f && normalizedTime < 0.75f ? ET::TimeOfDay::Day : ET::TimeOfDay::Night;
}

void TimeOfDay::SetNormalizedTime(float value) {
    // Subtracting the floor wraps both ways: 1.25 becomes 0.25 and -0.25 becomes 0.75.
    float t = std::isfinite(value) ? value - std::floor(value) : 0.f;
    if (t >= 1.f) t = 0.f; // a tiny negative value rounds up to 1
    m_NormalizedTime = t;
    // With t below 1 the hour stays within 0 to 23; 0.5 gives 12.
    m_CurrentHour = static_cast<std::int32_t>(std::floor(t * 24.f));
}

void TimeOfDay::SetDayDuration(std::int32_t seconds) {
    m_DayDuration = seconds;
    m_TimeIncrement = IncrementFor(seconds);
}

void TimeOfDay::Awake() {
    if (!m_Sun || !m_Moon) {
        GetLog().Error("[TimeOfDay] - The sun or the moon light is not assigned; the time of day stays off.");
        // Returning here leaves m_Running false, so Update does nothing and no panel is added.
        return;
    }
    SetNormalizedTime(static_cast<float>(m_CurrentHour) / 24.f);
    m_TimeIncrement = IncrementFor(m_DayDuration);
    if (m_DayDuration == 0) GetLog().Warning("[TimeOfDay] - A day of 0 seconds: the time stands still.");
    RenderSettings::Of(GetApp()).SetFogMode(m_FogMode);
    ReadSavedTime();
    // Update only reports a state that differs from m_InternalState, so the starting state has to
    // be set in both places here.
    m_InternalState = StateAt(m_NormalizedTime);
    State.Set(m_InternalState);
    m_Running = true;
    GetUi(GetApp()).Gui().AddPanel(*this, [this](DebugGui& gui) { DrawPanel(gui); });
}

void TimeOfDay::ReadSavedTime() {
    Preferences& prefs = GetApp().Prefs();
    if (!prefs.HasKey(kDayTimeKey)) {
        SetNormalizedTime(static_cast<float>(m_DefaultHour) / 24.f);
        return;
    }
    // A key of another type reads as the default, so it shows up as not a number too.
    float saved = prefs.GetFloat(kDayTimeKey, std::numeric_limits<float>::quiet_NaN());
    if (!std::isfinite(saved)) {
        GetLog().Warning("[TimeOfDay] - The saved \"{}\" is not a time; starting at hour {}.", kDayTimeKey,
                         m_DefaultHour);
        SetNormalizedTime(static_cast<float>(m_DefaultHour) / 24.f);
        return;
    }
    SetNormalizedTime(saved);
    // Tests the raw value after wrapping so that the warning can show both, such as 1.25 wrapped
    // to 0.25.
    if (saved < 0.f || saved >= 1.f)
        GetLog().Warning("[TimeOfDay] - The saved \"{}\" {} lies outside 0..1; wrapped to {}.", kDayTimeKey, saved,
                         m_NormalizedTime);
}

void TimeOfDay::Update() {
    if (!m_Running) return;
    // With a day of 900 seconds, a frame of 0.09 seconds adds 0.0001. The wrap in
    // SetNormalizedTime carries the time over midnight.
    if (!m_StopTime) SetNormalizedTime(m_NormalizedTime + Time().DeltaTime() * m_TimeIncrement);
    // Also runs while the time is stopped, so a time picked on the panel's slider still shows.
    ApplyTime();

    ET::TimeOfDay now = StateAt(m_NormalizedTime);
    if (now != m_InternalState) {
        m_InternalState = now;
        State.Set(now);
    }
    GameStatics::Of(GetApp()).NormalizedTime = m_NormalizedTime;

    double engineTime = Time().Time();
    // Measured on the engine clock, so saving goes on while the time of day is stopped. An
    // interval of 0 saves every frame.
    if (engineTime >= timeTemp + static_cast<double>(UpdateInterval)) {
        timeTemp = engineTime;
        GetApp().Prefs().SetFloat(kDayTimeKey, m_NormalizedTime);
    }
}

void TimeOfDay::ApplyTime() {
    const float t = m_NormalizedTime;
    m_CurrentHour = static_cast<std::int32_t>(std::floor(t * 24.f));

    RenderSettings& settings = RenderSettings::Of(GetApp());
    Light* sun = m_Sun.Get();
    Light* moon = m_Moon.Get();
    // Logged once only, as this runs every frame. The fog, the sky and a light that remains are
    // still driven.
    if ((!sun || !moon) && !m_LostLightLogged) {
        m_LostLightLogged = true;
        GetLog().Error("[TimeOfDay] - The sun or the moon light is gone; it is no longer driven.");
    }
    // The sun's intensity as it stands before this frame's turn.
    if (sun) settings.SetAmbientIntensity(std::clamp(sun->Intensity(), 0.f, 1.f));
    settings.SetFogDensity(m_FogIntensity.Evaluate(t));
    settings.SetFogColor(m_FogColor.Evaluate(t));
    settings.SetAmbientLight(m_AmbientLightColor.Evaluate(t));

    // Gives -90 degrees at midnight, 0 at 0.25, 90 at noon and 180 at 0.75. The moon gets the
    // opposite turn, so it stands at 90 when the sun is at -90.
    const float angle = t * 360.f - 90.f;
    UpdateLight(sun, m_SunIntensity.Evaluate(t), m_SunColor.Evaluate(t), m_RotationAxis * angle);
    UpdateLight(moon, m_MoonIntensity.Evaluate(t), m_MoonColor.Evaluate(t), -m_RotationAxis * angle);

    if (m_Skybox) m_Skybox->SetFloat("_Blend", m_SkyboxBlend.Evaluate(t));
}

void TimeOfDay::UpdateLight(Light* light, float intensity, const Color& color, const Vector3& eulerAngles) {
    if (!light) return;
    light->GetTransform().SetRotation(Euler(eulerAngles));
    light->SetIntensity(intensity);
    light->SetColor(color);
    // A light whose curve falls to 0 is switched off, and comes back once the curve rises above 0.
    light->SetEnabled(light->Intensity() > 0.f);
}

void TimeOfDay::DrawPanel(DebugGui& gui) {
    // Tested on each draw rather than when the panel is added, so m_ShowGUI can be switched at any
    // time.
    if (!m_ShowGUI) return;
    constexpr float kLeft = 8.f, kWidth = 128.f, kHeight = 20.f, kRowStep = kHeight + 4.f;
    float y = 8.f;

    m_StopTime = gui.Toggle({kLeft, y, kWidth, kHeight}, m_StopTime, "Stop Time?");
    y += kRowStep;

    const bool afternoon = m_NormalizedTime >= 0.5f && m_NormalizedTime <= 1.f;
    gui.Label({kLeft, y, kWidth, kHeight}, "Time: " + std::to_string(m_CurrentHour) + " " + (afternoon ? "PM" : "AM"));
    y += kRowStep;

    const float shownTime = m_NormalizedTime;
    const float movedTime = gui.HorizontalSlider({kLeft, y, kWidth, kHeight}, shownTime, 0.f, 1.f);
    // The slider only counts while the time is stopped; a running clock ignores it.
    if (m_StopTime && movedTime != shownTime) SetNormalizedTime(movedTime);
    y += kRowStep;

    gui.Label({kLeft, y, 256.f, kHeight}, "Day Duration: " + std::to_string(m_DayDuration) + " seconds");
    y += kRowStep;

    const float shownDuration = static_cast<float>(m_DayDuration);
    const float movedDuration = gui.HorizontalSlider({kLeft, y, kWidth, kHeight}, shownDuration, 0.f, 1000.f);
    // Acts only when the slider moved, and the cast drops the fraction: 600.7 becomes 600. At 0
    // the clock stands still.
    if (movedDuration != shownDuration) SetDayDuration(static_cast<std::int32_t>(movedDuration));
}

} // namespace ew::game
