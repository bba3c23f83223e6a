/*
 * Keeps a fade level that Toggle steers up or down and Update applies to the light with the
 * flicker, disabling the light at 0.
 */
#include "game/stations/Firelight.h"

#include "engine/core/Clock.h"
#include "engine/render/Light.h"

#include <algorithm>
#include <cmath>

namespace ew::game {

void Firelight::Awake() {
    if (Light* light = m_Light.Get()) light->SetEnabled(false);
}

void Firelight::Toggle(bool on) {
    m_On = on;
    if (Light* light = m_Light.Get(); light && on) light->SetEnabled(true);
}

void Firelight::Update() {
    Light* light = m_Light.Get();
    if (!light) return;
    // Dividing by the intensity turns the speed into a share of it: 2 / 1.6 is 1.25 per second, a
    // full fade in 0.8 s.
    const float step = m_FadeSpeed * Time().DeltaTime() / std::max(0.01f, m_Intensity);
    m_Level = std::clamp(m_Level + (m_On ? step : -step), 0.f, 1.f);
    if (m_Level <= 0.f) {
        light->SetEnabled(false);
        return;
    }
    // Two slow waves out of step read as a fire, not a blinking bulb.
    const float t = static_cast<float>(Time().Time());
    // Stays within 0 to 1, so a flicker of 0.25 leaves 75 to 100 percent of the light.
    const float wave = 0.5f + 0.25f * std::sin(t * 7.3f) + 0.25f * std::sin(t * 12.9f + 1.7f);
    light->SetIntensity(m_Intensity * m_Level * (1.f - m_Flicker * wave));
}

} // namespace ew::game
