/*
 * Drains health from an entity in the trigger by asking its ChangeHealth for a small loss,
 * provided its vitals belong to this copy.
 */
#include "game/player/DamageArea.h"

#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/core/EntityEventHandler.h"
#include "game/player/GenericVitals.h"

namespace ew::game {

void DamageArea::OnTriggerStay(Collider& other) {
    if (!Active) return;
    EntityEventHandler* entity = other.GetObject().GetComponent<EntityEventHandler>();
    if (!entity) return;
    const GenericVitals* vitals = entity->GetComponentInChildren<GenericVitals>(true);
    if (!vitals || !vitals->IsOwningCopy()) return;
    const float perSecond = GetApp().GetRandom().Range(m_DamagePerSecond.x, m_DamagePerSecond.y);
    // Multiplying by the fixed step turns the rate into this step's share: a drawn 4 over 0.02 s
    // gives -0.08.
    entity->ChangeHealth.Try(HealthEventData(-perSecond * Time().FixedDeltaTime()));
}

} // namespace ew::game
