/*
 * Disables a loot container at start and enables it when the entity's Death message arrives.
 */
#include "game/items/LootOnDeath.h"

#include "engine/core/Component.h"
#include "game/core/EntityEventHandler.h"

namespace ew::game {

void LootOnDeath::Start() {
    if (Component* container = Container()) container->SetEnabled(false);
    if (EntityEventHandler* entity = Entity()) {
        entity->Death.AddListener(Callback<>(*this, &LootOnDeath::On_Death));
        m_Listening = true;
    }
}

void LootOnDeath::OnDestroy() {
    // Set only once Start has found an entity and subscribed, so an object destroyed before that
    // has nothing to remove.
    if (!m_Listening) return;
    if (EntityEventHandler* entity = Entity()) entity->Death.RemoveListener(Callback<>(*this, &LootOnDeath::On_Death));
    m_Listening = false;
}

void LootOnDeath::On_Death() {
    if (Component* container = Container()) container->SetEnabled(true);
}

} // namespace ew::game
