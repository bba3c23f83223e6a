#include "content/bot/WayRound.h"

#include <glm/geometric.hpp>

namespace ew::content {
namespace {

// Less than this far in kStuckAfter seconds of walking ahead is getting nowhere.
constexpr float kHeadway = 0.6f;
constexpr float kStuckAfter = 1.5f;
constexpr float kAsideFor = 1.2f;

} // namespace

void WayRound::Steer(Vector2& stick, const Vector3& at, float now) {
    if (now < m_AsideUntil) {
        stick = Vector2(m_Side, 0.4f);
        return;
    }
    if (stick.y <= 0.f || glm::length(at - m_At) > kHeadway) {
        m_At = at;
        m_Since = now;
        return;
    }
    if (now - m_Since < kStuckAfter) return;
    m_Side = -m_Side;
    m_AsideUntil = now + kAsideFor;
    m_Since = now;
    stick = Vector2(m_Side, 0.4f);
}

} // namespace ew::content
