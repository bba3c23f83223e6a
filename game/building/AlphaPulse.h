#pragma once
// Eases the alpha of a colour between a minimum and a maximum, one leg at a time: the preview's
// slow breathing while it is being placed.
#include "engine/math/Color.h"

namespace ew::game {

struct AlphaPulse {
    bool m_IsLerping = false;
    bool m_PulsingAtMax = true; // heading for the maximum
    float m_PulseMin = 0.4f;
    float m_PulseMax = 0.9f;
    float m_LerpDuration = 2.f;
    float m_StartTime = 0.f; // game time the leg started; 0: not started
    Color m_ToPulse = Color::white;

    // Starts a leg unless one runs; the direction turns at either end.
    void StartPulse(float lerpDuration, float now);
    // The alpha now (0 while no leg runs); a leg ends once it reaches its target.
    float UpdatePulse(float now);
};

} // namespace ew::game
