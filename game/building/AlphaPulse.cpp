/*
 * Moves an alpha to one end of its range over repeated updates. Reaching the target clears the
 * leg's state, which lets the next StartPulse turn the direction round.
 */
#include "game/building/AlphaPulse.h"

#include <algorithm>

namespace ew::game {

void AlphaPulse::StartPulse(float lerpDuration, float now) {
    if (m_IsLerping || m_StartTime != 0.f) return;
    m_LerpDuration = lerpDuration;
    m_StartTime = now;
    m_IsLerping = true;
    if (m_ToPulse.a == m_PulseMax) m_PulsingAtMax = false;
    else if (m_ToPulse.a == m_PulseMin) m_PulsingAtMax = true;
}

float AlphaPulse::UpdatePulse(float now) {
    if (!m_IsLerping) return 0.f;
    const float target = m_PulsingAtMax ? m_PulseMax : m_PulseMin;
    // A duration of zero or less gives t = 1, ending the leg in one update without a division.
    const float t = m_LerpDuration > 0.f ? std::min(1.f, (now - m_StartTime) / m_LerpDuration) : 1.f;
    // The last step lands on the target itself, whatever the rounding of the sum.
    m_ToPulse.a = t >= 1.f ? target : m_ToPulse.a + (target - m_ToPulse.a) * t;
    if (m_ToPulse.a == target) {
        m_IsLerping = false;
        m_StartTime = 0.f;
    }
    return m_ToPulse.a;
}

} // namespace ew::game
