#pragma once
// The day and night cycle of the map: a normalized time of day (0 midnight, 0.25 six in the
// morning, 0.5 noon, 0.75 six in the evening) that drives the sun, moon, fog, ambient light and
// sky, tells whether it is day or night, keeps itself in the preferences and has a debug panel.
// One per map scene, found with MonoSingleton<TimeOfDay>::Instance(app).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Curve.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "game/core/ET.h"
#include "game/core/Value.h"

#include <cstdint>

namespace ew {
class DebugGui;
class Light;
} // namespace ew

namespace ew::game {

class TimeOfDay : public Component {
public:
    // Preference key of the last saved time.
    static constexpr const char* kDayTimeKey = "DAY_TIME";

    // Day strictly between six in the morning and six in the evening, night otherwise.
    static ET::TimeOfDay StateAt(float normalizedTime);

    // Day or night, for other components to listen to.
    Value<ET::TimeOfDay> State{ET::TimeOfDay::Day};

    // Set where the scene is authored. Without both lights the component does nothing.
    Ref<Light> m_Sun;
    Ref<Light> m_Moon;
    bool m_StopTime = false;
    bool m_ShowGUI = false;
    std::int32_t m_DefaultHour = 10; // a new world starts at this hour
    std::int32_t m_DayDuration = 900; // real seconds in one day
    Vector3 m_RotationAxis{1.f, 0.f, 0.f};
    FogMode m_FogMode = FogMode::ExponentialSquared;
    // Over the normalized time.
    Curve m_FogIntensity;
    Curve m_SunIntensity;
    Curve m_MoonIntensity;
    Curve m_SkyboxBlend;
    Gradient m_FogColor;
    Gradient m_AmbientLightColor;
    Gradient m_SunColor;
    Gradient m_MoonColor;
    // Its "_Blend" follows m_SkyboxBlend; none leaves the sky alone.
    MaterialPtr m_Skybox;
    std::int32_t UpdateInterval = 5; // seconds of game time between two saves of the time

    float NormalizedTime() const { return m_NormalizedTime; }
    // Wraps into [0, 1) (not a number gives 0) and sets the current hour from it.
    void SetNormalizedTime(float value);
    std::int32_t CurrentHour() const { return m_CurrentHour; }

    // Normalized time per second of game time; 0 while the day duration is 0.
    float TimeIncrement() const { return m_TimeIncrement; }
    // As the debug panel's slider does: also sets the increment.
    void SetDayDuration(std::int32_t seconds);
    // True once created with both lights; until then (and without them) nothing runs.
    bool IsRunning() const { return m_Running; }

protected:
    void Awake() override;
    void Update() override;

    float m_NormalizedTime = 0.f;
    std::int32_t m_CurrentHour = 6;

private:
    void ReadSavedTime();
    void ApplyTime();
    void UpdateLight(Light* light, float intensity, const Color& color, const Vector3& eulerAngles);
    void DrawPanel(DebugGui& gui);

    ET::TimeOfDay m_InternalState = ET::TimeOfDay::Day;
    float m_TimeIncrement = 0.f;
    double timeTemp = 0.0; // game time of the last save
    bool m_Running = false;
    bool m_LostLightLogged = false;
};

} // namespace ew::game
