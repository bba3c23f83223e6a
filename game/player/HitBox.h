#pragma once
// A collider of an entity that weapons and creatures hit. The hit is applied where the entity is
// owned: by this copy when the local player owns it (or nobody does), else by its owner, to whom
// the damage is sent.
#include "engine/core/Object.h"
#include "game/core/EntityBehaviour.h"
#include "game/core/HealthEventData.h"

namespace ew {
class Collider;
class RigidBody;
} // namespace ew
namespace ew::net {
class NetworkView;
}

namespace ew::game {

class HitBox : public EntityBehaviour {
public:
    float m_DamageMultiplier = 1.f;
    Ref<Collider> m_Collider;   // the one on this object when not set
    Ref<RigidBody> m_Rigidbody; // or none

    // The entry point of weapon and creature hits. Nothing happens while the hit box is disabled.
    void ReceiveDamage(HealthEventData data);

    EntityEventHandler* ParentEntity() const { return Entity(); }
    net::NetworkView* ParentNetworkView() const;

protected:
    void Awake() override;
};

} // namespace ew::game
