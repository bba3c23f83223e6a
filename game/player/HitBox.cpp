/*
 * Routes a hit to the copy that may apply it and pushes the body of a dead entity. ReceiveDamage
 * scales the damage, then either sends it to the owner as GiveDamageRPC or applies it through
 * ChangeHealth and shares the result. Both ways end in the entity's health tryer, which takes off
 * resistance.
 */
#include "game/player/HitBox.h"

#include "engine/base/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/core/EntityEventHandler.h"
#include "game/player/GenericVitals.h"
#include "net/client/NetworkService.h"
#include "net/client/NetworkView.h"

namespace ew::game {

net::NetworkView* HitBox::ParentNetworkView() const {
    const EntityEventHandler* entity = Entity();
    return entity ? entity->GetComponent<net::NetworkView>() : nullptr;
}

void HitBox::Awake() {
    EntityBehaviour::Awake();
    if (!m_Collider) m_Collider = Ref<Collider>(GetComponent<Collider>());
    if (!Entity()) {
        GetLog().Error("[This HitBox is not under an entity, like a player, animal, etc, it has no purpose.");
        SetEnabled(false);
    }
}

void HitBox::ReceiveDamage(HealthEventData data) {
    if (!IsActiveAndEnabled()) return;
    EntityEventHandler* entity = Entity();
    if (!entity) return;
    if (entity->Health.Get() > 0.f) {
        // Scaled before sending, since the owner is not told which box was hit: -20 with a
        // multiplier of 2 travels as -40. data is this method's own copy.
        data.Delta *= m_DamageMultiplier;
        net::NetworkView* view = ParentNetworkView();
        net::NetworkService* service = Network();
        const net::PlayerInfo* owner = view ? view->Owner() : nullptr;
        if (!view) {
            GetLog().Error("[HitBox] '{}': the parent network view is missing; the hit is not applied",
                           GetObject().Name());
        } else if (owner && service && owner->actor != service->LocalActor()) {
            // The owner runs the health rules and tells everybody the result.
            view->RPC("GiveDamageRPC", *owner, data.Delta);
        } else {
            entity->ChangeHealth.Try(data);
            // Shares at once instead of waiting for the vitals' LateUpdate.
            if (GenericVitals* vitals = entity->GetComponentInChildren<GenericVitals>(true)) vitals->ShareHealth();
        }
    }
    // Health is read again here, so a killing blow applied above pushes the body, as do later hits
    // on the dead.
    if (RigidBody* body = m_Rigidbody.Get(); body && entity->Health.Get() == 0.f)
        body->AddForceAtPosition(data.HitDirection * data.HitImpulse, data.HitPoint, ForceMode::Impulse);
}

} // namespace ew::game
