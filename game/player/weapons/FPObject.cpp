/*
 * Keeps the state of a held object between draw and holster, and wears down the item behind it.
 * Drawing stores the item and looks up its durability, which Wear later lowers on behalf of the
 * derived weapons. The attack methods here refuse, so a plain held object does nothing when used.
 */
#include "game/player/weapons/FPObject.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/ItemProperty.h"
#include "game/items/SavableItem.h"
#include "game/player/RaycastManager.h"

#include <algorithm>

namespace ew::game {

RaycastManager* FPObject::Rays() const {
    if (RaycastManager* rays = m_RaycastManager.Get()) return rays;
    return GetComponentInParent<RaycastManager>(true);
}

AudioSource* FPObject::Source() const {
    if (AudioSource* source = m_AudioSource.Get()) return source;
    return GetComponentInParent<AudioSource>(true);
}

void FPObject::On_Draw(std::shared_ptr<SavableItem> item) {
    m_CorrespondingItem = std::move(item);
    m_IsEnabled = true;
    m_LastDrawTime = Time().Time();
    // Cleared first so that an item without the property does not go on wearing the previous
    // item's value.
    m_Durability.reset();
    if (m_CorrespondingItem) m_CorrespondingItem->FindPropertyValue("Durability", m_Durability);
    if (RaycastManager* rays = Rays()) rays->SetAimRayLength(0.f);
    Draw.Send();
}

void FPObject::On_Holster() {
    m_IsEnabled = false;
    Holster.Send();
}

bool FPObject::TryAttackOnce(Camera&) { return false; }
bool FPObject::TryAttackContinuously(Camera&) { return false; }

void FPObject::Wear() {
    // An item without durability does not wear out. Otherwise 2 becomes 1 and the item stays,
    // while 1 or 0.5 becomes 0 and the hub is asked to destroy it.
    if (!m_Durability) return;
    ItemProperty::Float durability = m_Durability->Float();
    durability.m_Current = std::max(0.f, durability.m_Current - 1.f);
    m_Durability->SetValue(ItemProperty::Type::Float, durability, true);
    if (durability.m_Current > 0.f) return;
    if (PlayerEventHandler* player = Player()) player->DestroyEquippedItem.Try();
}

} // namespace ew::game
