#pragma once
// A creature's senses: the players it sees (in its view cone with a clear line from its eyes, or
// anywhere within 5 m) and the ones it keeps as targets while they stay within its view radius.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsLayers.h"

#include <cstdint>
#include <vector>

namespace ew::game {

class AIBrain;

class EntityDetection {
public:
    // Beyond the cone a player is still seen this close to the creature.
    static constexpr float kCloseSightDistance = 5.f;
    // Seen from the eyes to this far above the target's collider.
    static constexpr float kAimHeight = 1.f;

    // ---- authored
    float m_TargetSearchDelay = 0.5f;  // seconds between searches; 0 turns the senses off
    Ref<SceneObject> m_Eyes;           // none sees from the creature itself
    std::int32_t m_ViewAngle = 120;    // degrees, the whole cone
    std::int32_t m_ViewRadius = 3;     // metres
    std::int32_t m_HearRange = 50;     // metres
    LayerMask m_SpotMask = kAllLayers;
    LayerMask m_ObstacleMask = 0;

    // The target the creature last chased, or none.
    Ref<SceneObject> LastChasedTarget;

    std::int32_t ViewRadius() const { return m_ViewRadius; }
    std::int32_t ViewAngle() const { return m_ViewAngle; }
    std::int32_t HearRange() const { return m_HearRange; }
    const std::vector<Ref<SceneObject>>& VisibleTargets() const { return m_VisibleTargets; }
    const std::vector<Ref<SceneObject>>& StillInRangeTargets() const { return m_StillInRangeTargets; }

    void Initialize(SceneObject& creature) { m_Transform = Ref<SceneObject>(creature); }
    // Searches again once the delay has passed since the last search.
    void Update(AIBrain& brain);
    bool HasTarget() const;
    bool HasVisibleTarget() const;
    // The nearest target within the view radius, else the first one; none without targets.
    SceneObject* GetClosestTarget() const;

private:
    std::vector<Ref<SceneObject>> m_VisibleTargets;
    std::vector<Ref<SceneObject>> m_StillInRangeTargets;
    Ref<SceneObject> m_Transform;
    double m_LastTargetFindTime = 0.0;
};

} // namespace ew::game
