#pragma once
// Base of the actions that walk a creature from point to point: authored points (the scene's
// objects of one tag) or points scattered around the creature when it starts.
#include "engine/math/MathTypes.h"
#include "game/core/ET.h"
#include "game/world/ai/Action.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ew {
class Random;
class Transform;
} // namespace ew

namespace ew::game {

class PointBased : public Action {
public:
    // Scattered points stay at least this far apart from the one before.
    static constexpr float kPointSpacing = 5.f;

    // ---- authored
    bool m_IsUrgent = false; // runs between points
    ET::PointOrder m_PointSequence = ET::PointOrder::Sequenced;
    bool m_UsePredefinedPoints = false;
    std::string m_PointTag;
    std::int32_t m_PointAmount = 4;
    std::int32_t m_PointMaxRadius = 20;

    const std::vector<Vector3>& PointPositions() const { return m_PointPositions; }
    std::int32_t CurrentIndex() const { return m_CurrentIndex; }
    // The point walked to; the creature's own position without points.
    Vector3 CurrentPoint(const AIBrain& brain) const;

    void OnStart(AIBrain& brain) override;
    bool CanActivate(AIBrain& brain) override;
    void Activate(AIBrain& brain) override;
    void OnUpdate(AIBrain& brain) override;
    bool IsDone(AIBrain& brain) override;
    void OnDeactivation(AIBrain& brain) override;

    // Moves on to another point: the next one in order, or a random other one. With a single
    // point the creature keeps it; there is no other to find.
    void ChangePatrolPoint(AIBrain& brain);

    // `amount` points within `radius` around the transform at its height, each pushed away from
    // the one before when closer than `spacing`.
    static std::vector<Vector3> RandomPositionsAround(const Transform& transform, int amount, float radius,
                                                      float spacing, Random& random);

protected:
    std::int32_t m_CurrentIndex = 0;
    std::vector<Vector3> m_PointPositions;
};

} // namespace ew::game
