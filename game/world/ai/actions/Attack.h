#pragma once
// Bites the target it chased, once per interval, while the target stays close; done once the target
// is dead. The bite itself lands from the attack animation (AISettings::OnAnimationDamage).
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game/world/ai/Action.h"

namespace ew::game {

class Attack : public ActionOf<Attack> {
public:
    static constexpr float kTurnSpeed = 5.f;

    // ---- authored
    float m_MinAttackDistance = 1.5f;
    float m_AttackInterval = 0.8f;

    std::string_view Name() const override { return "Attack"; }
    void OnStart(AIBrain& brain) override;
    bool CanActivate(AIBrain& brain) override;
    void Activate(AIBrain& brain) override;
    void OnUpdate(AIBrain& brain) override;
    bool StillValid(AIBrain& brain) override;
    bool IsDone(AIBrain& brain) override;

    bool HasKilledPlayer() const { return m_HasKilledPlayer; }

private:
    bool m_HasKilledPlayer = false;
    Ref<SceneObject> m_Target;
    double m_NextTimeCanAttack = 0.0;
};

} // namespace ew::game
