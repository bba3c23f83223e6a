#pragma once
// Walking up to something in a straight line stops at whatever stands in between (a tree, a rock,
// a wall of the shelter). Once the stick has pushed ahead for a while and the player has hardly
// moved, it steps aside for a moment, each time to the other side.
#include "engine/math/MathTypes.h"

namespace ew::content {

class WayRound {
public:
    // Bends `stick` while a step aside lasts; `at` is where the player stands, `now` the game time.
    void Steer(Vector2& stick, const Vector3& at, float now);

private:
    Vector3 m_At{0.f};       // where it stood when it last made headway
    float m_Since = 0.f;
    float m_AsideUntil = 0.f;
    float m_Side = 1.f;
};

} // namespace ew::content
