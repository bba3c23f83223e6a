#pragma once
// The day and night cycle of the map: a normalized time of day (0 midnight, 0.5 noon) that drives the
// sun, moon, fog, ambient light and sky.
#include "engine/core/Component.h"

#include <cstdint>

namespace ew::game {

class TimeOfDay : public Component {
public:
    float NormalizedTime() const { return m_NormalizedTime; }
    // Wraps into [0, 1) (not a number gives 0) and sets the current hour from it.
    void SetNormalizedTime(float value);
    std::int32_t CurrentHour() const { return m_CurrentHour; }

protected:
    float m_NormalizedTime = 0.f;
    std::int32_t m_CurrentHour = 6;
};

} // namespace ew::game
