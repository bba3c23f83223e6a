/*
 * Joins the creature's helpers to its brain and keeps them running: on the owning copy each frame
 * moves, senses and updates hunger, in that order, then writes the hunger into the brain's world
 * state. Start also hooks two animation events, so the bite and its sounds come from the attack
 * animation and not from the frame loop. Frames go by the ownership last recorded in m_AgentRuns,
 * while the bite asks for ownership again when its event fires.
 */
#include "game/world/ai/AISettings.h"

#include "engine/animation/Animator.h"
#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Rotation.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/core/EntityEventHandler.h"
#include "game/player/GenericVitals.h"
#include "game/world/ai/AIBrain.h"
#include "net/client/NetworkService.h"
#include "net/client/NetworkView.h"

namespace ew::game {

void AISettings::Start() {
    AIBrain* brain = GetComponent<AIBrain>();
    m_Brain = Ref<AIBrain>(brain);
    m_Detection.Initialize(GetObject());
    if (!brain) {
        GetLog().Error("[AISettings] '{}' has no brain: it neither moves nor senses", GetObject().Name());
        return;
    }
    m_Movement.Initialize(*brain);
    m_Animation.Initialize(*brain);
    if (Animator* animator = brain->GetAnimator()) {
        animator->AddEventHandler(kDamageEvent, *this, [this](const AnimationEvent&) { OnAnimationDamage(); });
        animator->AddEventHandler(kAttackSoundsEvent, *this, [this](const AnimationEvent&) { PlayAttackSounds(); });
    }
    FollowOwnership();
}

void AISettings::FollowOwnership() {
    const bool runs = IsOwningCopy();
    // The initial -1 equals neither 0 nor 1, so the first call sets the agent either way; later
    // calls touch it only when ownership changes hands.
    if (static_cast<int>(runs) == m_AgentRuns) return;
    m_AgentRuns = runs;
    if (NavMeshAgent* agent = m_Movement.Agent()) agent->SetEnabled(runs);
}

void AISettings::Update() {
    FollowOwnership();
    if (m_AgentRuns == 1) Step();
}

void AISettings::Step() {
    AIBrain* brain = m_Brain.Get();
    if (!brain) return;
    m_Movement.Update(GetTransform());
    m_Detection.Update(*brain);
    m_Vitals.Update(Time().Time());
    // Rewritten every step from the vitals, so an action's effect on this key lasts only until the
    // next step unless the vitals agree.
    StateData::OverrideValue(WorldState::kIsHungry, m_Vitals.IsHungry(), brain->WorldState());
}

void AISettings::OnAnimationDamage() {
    if (!IsOwningCopy()) return;
    SceneObject* target = m_Detection.LastChasedTarget.Get();
    if (!target) return;
    EntityEventHandler* hub = target->GetComponent<EntityEventHandler>();
    if (!hub) return;
    const Transform& self = GetTransform();
    const Vector3 position = self.Position();
    const Vector3 toTarget = target->GetTransform().Position() - position;
    // With the default distance, a target 1.5 m away and 45 degrees to the side is hit; one at
    // exactly 2 m is not.
    if (!(Magnitude(toTarget) < m_MaxAttackDistance) || !(Angle(self.Forward(), toTarget) < kMaxAttackAngle)) return;
    net::NetworkView* view = target->GetComponent<net::NetworkView>();
    if (!view) return;

    const net::NetworkService* service = Network();
    const bool inRoom = service && service->InRoom() && view->ViewId() != 0;
    if (!inRoom || view->IsMine()) {
        hub->ChangeHealth.Try(HealthEventData(-m_HitDamage, Ref<EntityEventHandler>(Entity()),
                                              position + Vector3(0.f, 1.f, 0.f) + self.Forward() * 0.5f, toTarget, 0.f));
        // The new health, to every other player at once.
        if (GenericVitals* vitals = target->GetComponentInChildren<GenericVitals>(true); vitals && inRoom)
            vitals->ShareHealth();
    } else if (const net::PlayerInfo* owner = view->Owner()) {
        // Only the owner of a player changes its health; it tells the others.
        view->RPC("GiveDamageRPC", *owner, -m_HitDamage);
    } else {
        // In a room, a target that is not ours and has no known owner takes no damage, and no hit
        // sound plays.
        return;
    }
    m_HitSounds.PlayAtPosition(GetApp(), ItemSelectionMethod::RandomlyButExcludeLast, target->GetTransform().Position());
}

void AISettings::PlayAttackSounds() {
    m_AttackSounds.Play(ItemSelectionMethod::RandomlyButExcludeLast, m_AudioSource.Get());
}

} // namespace ew::game
