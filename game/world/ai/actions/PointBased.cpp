/*
 * Builds a list of points once at start and walks the creature along it, one point per activation.
 * The current index is the shared state: ChangePatrolPoint moves it, CurrentPoint turns it into a
 * position, and the activation and update steps send the creature there. Derived actions call
 * OnStart themselves when they override it, since without it the list stays empty and CanActivate
 * refuses.
 */
#include "game/world/ai/actions/PointBased.h"

#include "engine/base/Log.h"
#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "game/world/ai/actions/ActionSupport.h"

namespace ew::game {

namespace {
void CollectTagged(const SceneObject& object, const std::string& tag, std::vector<Vector3>& out) {
    // An inactive object hides its whole subtree, so points can be switched off by their parent.
    if (!object.ActiveInHierarchy()) return;
    if (object.CompareTag(tag)) out.push_back(object.GetTransform().Position());
    for (const auto& child : object.Children()) CollectTagged(*child, tag, out);
}
} // namespace

std::vector<Vector3> PointBased::RandomPositionsAround(const Transform& transform, int amount, float radius,
                                                       float spacing, Random& random) {
    std::vector<Vector3> points;
    const Vector3 origin = transform.Position();
    for (int i = 0; i < amount; ++i) {
        Vector3 p = origin + random.InsideUnitSphere() * radius;
        // The sphere is flattened to the creature's height, which leaves the points spread over a
        // disc.
        p.y = origin.y;
        if (!points.empty()) {
            const float d = Distance(p, points.back());
            // A point 3 away from the last one, with spacing 5, is shifted by 3 along both x and
            // z.
            if (d < spacing) p += Vector3(d, 0.f, d);
        }
        points.push_back(p);
    }
    return points;
}

void PointBased::OnStart(AIBrain& brain) {
    m_PointPositions.clear();
    m_CurrentIndex = 0;
    if (!m_UsePredefinedPoints) {
        // The points surround the place where the creature started and do not follow it later.
        m_PointPositions = RandomPositionsAround(brain.GetTransform(), m_PointAmount,
                                                 static_cast<float>(m_PointMaxRadius), kPointSpacing,
                                                 brain.GetApp().GetRandom());
        return;
    }
    for (const auto& root : brain.GetScene().Roots()) CollectTagged(*root, m_PointTag, m_PointPositions);
    if (m_PointPositions.empty()) brain.GetLog().Error("No waypoints with tag {} have been setup", m_PointTag);
}

Vector3 PointBased::CurrentPoint(const AIBrain& brain) const {
    // Also covers an empty list, where index 0 is already out of range.
    if (m_CurrentIndex < 0 || m_CurrentIndex >= static_cast<std::int32_t>(m_PointPositions.size()))
        return brain.GetTransform().Position();
    return m_PointPositions[static_cast<std::size_t>(m_CurrentIndex)];
}

void PointBased::ChangePatrolPoint(AIBrain& brain) {
    const auto count = static_cast<std::int32_t>(m_PointPositions.size());
    // Fewer than two points must leave here: with one, (0 + 1) % 1 is 0 again and the loop below
    // would never end.
    if (count < 2) {
        m_CurrentIndex = 0;
        return;
    }
    std::int32_t next = m_CurrentIndex;
    // A random draw of the current point is repeated until another comes up; in sequence, index 3
    // of four wraps to 0.
    while (next == m_CurrentIndex) {
        if (m_PointSequence == ET::PointOrder::Random) next = brain.GetApp().GetRandom().Range(0, count);
        else next = (m_CurrentIndex + 1) % count;
    }
    m_CurrentIndex = next;
}

bool PointBased::CanActivate(AIBrain&) { return !m_PointPositions.empty(); }

void PointBased::Activate(AIBrain& brain) {
    // Moving on comes first, so a fresh sequence heads for index 1, and index 0 is reached only
    // after wrapping round.
    ChangePatrolPoint(brain);
    if (AISettings* settings = brain.Settings()) settings->Movement().MoveTo(CurrentPoint(brain), m_IsUrgent);
}

void PointBased::OnUpdate(AIBrain& brain) {
    if (AISettings* settings = brain.Settings()) settings->Movement().MoveTo(CurrentPoint(brain), m_IsUrgent);
}

bool PointBased::IsDone(AIBrain& brain) {
    AISettings* settings = brain.Settings();
    const NavMeshAgent* agent = settings ? settings->Movement().Agent() : nullptr;
    // Without an agent the creature cannot arrive, so the action counts as done instead of running
    // on for good.
    if (!agent) return true;
    if (!EntityMovement::HasArrived(*agent)) return false;
    settings->Movement().StopPace();
    return true;
}

void PointBased::OnDeactivation(AIBrain& brain) {
    // The flag cleared must be the one for the pace walked, so m_IsUrgent should not change while
    // the action runs.
    if (AISettings* settings = brain.Settings())
        settings->Animation().ToggleBool(m_IsUrgent ? EntityAnimation::kRun : EntityAnimation::kWalk, false);
}

} // namespace ew::game
