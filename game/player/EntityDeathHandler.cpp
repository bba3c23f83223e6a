/*
 * Watches an entity's health and runs its death once. OnChanged_Health starts the sound, ragdoll
 * or animation, disables the listed parts, starts the delayed removal where this copy is
 * responsible for it, and finally sends Death to the entity's listeners.
 */
#include "game/player/EntityDeathHandler.h"

#include "engine/animation/Animator.h"
#include "engine/base/Log.h"
#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/core/EntityEventHandler.h"
#include "game/player/DeathParts.h"
#include "game/player/Ragdoll.h"
#include "net/client/NetworkService.h"
#include "net/client/NetworkView.h"

namespace ew::game {

void EntityDeathHandler::Awake() {
    if (m_EnableRagdoll && !m_Ragdoll) GetLog().Error("The ragdoll option has been enabled but no ragdoll object is assigned!");
    if (EntityEventHandler* entity = Entity())
        entity->Health.AddChangeListener(Callback<>(*this, &EntityDeathHandler::OnChanged_Health));
}

void EntityDeathHandler::OnChanged_Health() {
    EntityEventHandler* entity = Entity();
    // Health must be exactly 0, and m_Dead, which is never cleared here, keeps later health
    // changes from replaying the death.
    if (!entity || entity->Health.Get() != 0.f || m_Dead) return;
    m_Dead = true;
    m_DeathAudio.Play(ItemSelectionMethod::Randomly, m_AudioSource.Get());
    if (m_EnableRagdoll)
        if (Ragdoll* ragdoll = m_Ragdoll.Get()) ragdoll->Enable();
    if (m_EnableDeathAnim)
        if (Animator* animator = m_Animator.Get()) animator->SetTrigger(kDieTrigger);
    DisableForDeath(m_ObjectsToDisable, m_BehavioursToDisable, m_CollidersToDisable);

    const net::NetworkView* view = entity->GetComponent<net::NetworkView>();
    const net::NetworkService* service = Network();
    // A view with id 0, or a service that is not in a room, counts as not networked, so the body
    // is then destroyed locally.
    const bool networked = view && view->ViewId() != 0 && service && service->InRoom();
    // A networked body is removed by its owner for everybody, the others only wait for that.
    if (!networked) StartRoutine(C_Remove(false));
    else if (view->IsMine()) StartRoutine(C_Remove(true));
    entity->Death.Send();
}

Routine EntityDeathHandler::C_Remove(bool forEverybody) {
    co_await WaitSeconds{m_DestroyTimer};
    // The entity is looked up after the wait, not carried across it; without one, this component's
    // own object is removed instead.
    EntityEventHandler* entity = Entity();
    SceneObject& body = entity ? entity->GetObject() : GetObject();
    if (!forEverybody) {
        GetApp().Destroy(body);
        co_return;
    }
    if (net::NetworkService* service = Network(); !service || !service->Destroy(body))
        GetLog().Error("The dead '{}' could not be removed for everybody", body.Name());
}

} // namespace ew::game
