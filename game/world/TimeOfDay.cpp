#include "game/world/TimeOfDay.h"

#include <cmath>

namespace ew::game {

void TimeOfDay::SetNormalizedTime(float value) {
    float t = std::isfinite(value) ? value - std::floor(value) : 0.f;
    if (t >= 1.f) t = 0.f; // a tiny negative value rounds up to 1
    m_NormalizedTime = t;
    m_CurrentHour = static_cast<std::int32_t>(std::floor(t * 24.f));
}

} // namespace ew::game
