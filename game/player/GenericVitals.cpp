/*
 * Keeps an entity's health and spreads it between copies. Damage and regeneration both go through
 * the hub's ChangeHealth into Try_ChangeHealth; storing the result reaches OnChanged_Health, which
 * only marks the change as unshared. LateUpdate then decides whether to send it now or let small
 * changes gather, and ShareHealth sends it. In the other direction, ChangeHealthRPC stores a
 * received value through TakeToldHealth without marking it, so it is not echoed. Awake has to run
 * first, since it sets the tryer, the listener and the remote procedures.
 */
#include "game/player/GenericVitals.h"

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "game/core/EntityEventHandler.h"
#include "net/client/NetworkService.h"
#include "net/client/NetworkView.h"

#include <algorithm>
#include <cmath>

namespace ew::game {

net::NetworkView* GenericVitals::View() const { return GetComponentInParent<net::NetworkView>(true); }

double GenericVitals::Now() const { return Time().Time(); }

bool GenericVitals::InRoom() const {
    net::NetworkService* service = Network();
    net::NetworkView* view = View();
    return service && service->InRoom() && view && view->ViewId() != 0;
}

bool GenericVitals::IsOwningCopy() const {
    if (!InRoom()) return true;
    // InRoom has already found a view, so this one needs no null check.
    return View()->IsMine();
}

void GenericVitals::Awake() {
    EntityEventHandler* entity = Entity();
    if (!entity) {
        GetLog().Error("[Vitals] '{}' is not under an entity: it has no health to keep", GetObject().Name());
        return;
    }
    entity->Health.SetAndDontUpdate(m_MaxHealth);
    // Starts level with the full health, so the first loss is measured from the maximum.
    m_SharedHealth = m_MaxHealth;
    entity->ChangeHealth.SetTryer(Tryer<HealthEventData&>(*this, &GenericVitals::Try_ChangeHealth));
    entity->Health.AddChangeListener(Callback<>(*this, &GenericVitals::OnChanged_Health));
    if (net::NetworkView* view = View()) {
        view->RegisterRpc("GiveDamageRPC", *this, &GenericVitals::GiveDamageRPC);
        view->RegisterRpc("ChangeHealthRPC", *this, &GenericVitals::ChangeHealthRPC);
    }
}

void GenericVitals::Update() {
    if (!IsOwningCopy()) return;
    Step(Time().DeltaTime());
}

void GenericVitals::Step(float deltaTime) {
    EntityEventHandler* entity = Entity();
    if (!entity) return;
    const float health = entity->Health.Get();
    // Regeneration takes the same path as damage and healing, so the clamp and the sharing rules
    // apply to it as well. The dead do not regenerate.
    if (m_HealthRegeneration.CanRegenerate(Now()) && health > 0.f && health < kHealCeiling)
        entity->ChangeHealth.Try(HealthEventData(m_HealthRegeneration.RegenDelta(deltaTime)));
}

bool GenericVitals::Try_ChangeHealth(HealthEventData& data) {
    EntityEventHandler* entity = Entity();
    if (!entity) return false;
    const float health = entity->Health.Get();
    // An exact comparison works because the clamp below stores exactly 0 for any overkill.
    if (health == 0.f) return false; // the dead are neither hurt nor healed
    if (data.Delta > 0.f && health == kHealCeiling) return false;
    // With a resistance of 0.1 a delta of -20 becomes -18. The reduced value is written back into
    // data, and healing is left as it is.
    if (data.Delta < 0.f) data.Delta *= 1.f - m_Resistance;
    entity->Health.Set(std::clamp(health + data.Delta, 0.f, m_MaxHealth));
    // Damage restarts the wait: with a pause of 2 s, a hit at 10 s holds regeneration back until
    // 12 s, and another at 11 s until 13 s.
    if (data.Delta < 0.f) m_HealthRegeneration.Pause(Now());
    return true;
}

// ---- telling the other copies

void GenericVitals::OnChanged_Health() {
    if (m_StoringToldHealth || !IsOwningCopy() || !InRoom()) return;
    m_HealthUnshared = true;
}

// Runs after the frame's updates, so several changes made by then leave as one message. When no
// condition for sending holds, the mark stays set and the next frame tries again.
void GenericVitals::LateUpdate() {
    if (!m_HealthUnshared) return;
    const EntityEventHandler* entity = Entity();
    if (!entity || !IsOwningCopy()) {
        m_HealthUnshared = false;
        return;
    }
    // A real loss, death and a full bar go at once; a trickle (regeneration, a damage zone) a
    // few times a second.
    const float health = entity->Health.Get();
    // The smaller of the two limits counts as full: 80 for a maximum of 80, but 100 for a maximum
    // of 150.
    const bool settled = health == 0.f || health >= std::min(m_MaxHealth, kHealCeiling);
    // If 80 was last shared, 79 goes out at once, while 79.5 waits until 0.25 s have passed since
    // the last message.
    if (m_SharedHealth - health >= kHealthShareLoss || settled || Now() - m_LastShareTime >= kHealthShareInterval)
        ShareHealth();
}

void GenericVitals::ShareHealth() {
    // Cleared before the checks, so a change that cannot be sent outside a room is dropped instead
    // of retried every frame.
    m_HealthUnshared = false;
    const EntityEventHandler* entity = Entity();
    if (!entity || !InRoom()) return;
    m_SharedHealth = entity->Health.Get();
    m_LastShareTime = Now();
    View()->RPC("ChangeHealthRPC", net::RpcTargets::Others, m_SharedHealth);
}

// ---- remote procedures

void GenericVitals::GiveDamageRPC(float delta, const net::MessageInfo& info) {
    EntityEventHandler* entity = Entity();
    if (!entity) return;
    if (!IsOwningCopy()) {
        GetLog().Warning("Dropped GiveDamageRPC from actor {} on '{}': this copy does not own it", info.sender.actor,
                         GetObject().Name());
        return;
    }
    // Another player may hurt this entity, never heal it.
    if (!std::isfinite(delta) || delta > 0.f) {
        GetLog().Warning("Dropped GiveDamageRPC from actor {} on '{}': {} is no damage (a number of at most 0)",
                         info.sender.actor, GetObject().Name(), delta);
        return;
    }
    // Resistance is taken off here by the owner, so the sender must pass the damage without it.
    entity->ChangeHealth.Try(HealthEventData(delta));
    // A dead entity still answers, with its 0.
    ShareHealth();
}

void GenericVitals::ChangeHealthRPC(float health, const net::MessageInfo& info) {
    // Only the owner tells a copy its health; anyone may for an entity without an owner, whose
    // hits are applied where they land.
    if (const net::NetworkView* view = View(); view) {
        if (const net::PlayerInfo* owner = view->Owner(); owner && owner->actor != info.sender.actor) {
            GetLog().Warning("Dropped ChangeHealthRPC from actor {} on '{}': only its owner (actor {}) sets its health",
                             info.sender.actor, GetObject().Name(), owner->actor);
            return;
        }
    }
    TakeToldHealth(health, "ChangeHealthRPC", true);
}

bool GenericVitals::TakeToldHealth(float health, const char* what, bool notify) {
    EntityEventHandler* entity = Entity();
    if (!entity) return false;
    if (!std::isfinite(health)) {
        GetLog().Warning("Dropped {} on '{}': the health {} is not a number", what, GetObject().Name(), health);
        return false;
    }
    const float clamped = std::clamp(health, 0.f, m_MaxHealth);
    if (clamped != health)
        GetLog().Warning("{} on '{}': the health {} is outside 0..{}; took {}", what, GetObject().Name(), health,
                         m_MaxHealth, clamped);
    // The flag has to cover the store below, because the change listener reads it to tell a
    // received health from a local change.
    m_StoringToldHealth = true;
    if (notify) entity->Health.Set(clamped);
    else entity->Health.SetAndDontUpdate(clamped);
    m_StoringToldHealth = false;
    // Later losses are measured from this value if this copy comes to own the entity.
    m_SharedHealth = clamped;
    return true;
}

} // namespace ew::game
