/*
 * Turns tool hits into damage, loot and finally removal. OnToolHit filters by tool purpose, then
 * ReceiveDamage may break the object before GiveLootToPlayer picks one loot entry. Breaking runs
 * through the virtual DestroyObject, so a subclass can change how the object is removed. m_Gone
 * guards each step against a second hit.
 */
#include "game/world/objects/MineableObject.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "game/frontend/MessageDisplayer.h"
#include "game/world/objects/GatherEvents.h"
#include "net/client/NetworkService.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace ew::game {

namespace {

constexpr float kMineMessageLineHeight = 16.f;

} // namespace

void MineableObject::OnToolHit(const std::vector<ToolPurpose>& toolPurposes, float damage, float efficiency) {
    if (m_Gone) return;
    if (std::find(toolPurposes.begin(), toolPurposes.end(), m_RequiredToolPurpose) == toolPurposes.end()) return;
    ReceiveDamage(damage);
    // Not conditional on m_Gone, so the hit that breaks the object still pays out.
    if (!m_Loot.empty()) GiveLootToPlayer(efficiency);
}

void MineableObject::ReceiveDamage(float damage) {
    // Already broken: it is on its way out.
    if (m_Gone) return;
    // With the default resistance of 0.5, a hit of 20 takes 10 from the health.
    m_CurrentHealth -= (1.f - m_Resistance) * damage;
    // min() is the smallest positive normal float, so this means zero or less in practice.
    if (m_CurrentHealth < std::numeric_limits<float>::min()) DestroyObject();
}

std::vector<float> MineableObject::GetLootProbabilities() const {
    std::vector<float> chances;
    chances.reserve(m_Loot.size());
    for (const LootItem& loot : m_Loot) chances.push_back(loot.m_SpawnChance);
    return chances;
}

void MineableObject::GiveLootToPlayer(float amountFactor) {
    if (m_Loot.empty()) return;
    const std::vector<float> chances = GetLootProbabilities();
    float total = 0.f;
    for (float chance : chances) total += chance;
    const float r = GetApp().GetRandom().Range(0.f, total);
    // Stands when no running sum reaches r.
    std::size_t chosen = m_Loot.size() - 1;
    float running = 0.f;
    for (std::size_t i = 0; i < chances.size(); ++i) {
        running += chances[i];
        // Weighted pick: with chances 1 and 3 the total is 4, and r = 2.5 passes the first sum (1)
        // and stops at the second (4), so entry 1 is chosen.
        if (running >= r) {
            chosen = i;
            break;
        }
    }
    const LootItem& loot = m_Loot[chosen];
    int added = 0;
    loot.AddToInventory(GetApp(), added, amountFactor);
    // Nothing went into the inventory, so neither the event nor the message is sent.
    if (added <= 0) return;
    GatherEvents::Of(GetApp()).Gathered.Send(ItemGain{loot.m_ItemName, added});
    if (!m_ShowGatherMessage) return;
    if (MessageDisplayer* messages = MessageDisplayer::Find(GetScene()))
        messages->PushMessage(
            fmt::format("Gathered <color={0}>{1}</color> x {2}", ColorToHex(m_LootNameColor), loot.m_ItemName, added),
            m_MessageColor, kMineMessageLineHeight);
}

void MineableObject::CreateDestroyedObject() {
    if (m_DestroyedObject.empty()) return;
    auto* network = GetApp().Service<net::NetworkService>();
    // Remains are network objects, so outside a room none are made.
    if (!network || !network->InRoom()) return;
    const Transform& node = GetTransform();
    // The offset in this object's axes and scale.
    const Vector3 at = node.TransformPoint(m_DestroyedObjectOffset);
    if (!network->Instantiate(kObjectsFolder + m_DestroyedObject, at, Quaternion(1.f, 0.f, 0.f, 0.f)))
        GetLog().Warning("'{}' left no remains: '{}{}' could not be made", GetObject().Name(), kObjectsFolder,
                         m_DestroyedObject);
}

void MineableObject::DestroyObject() {
    if (m_Gone) return;
    CreateDestroyedObject();
    DestroyObjectRPC();
    // Sent only on this path; DestroyObjectRPC alone stays silent, so a removal ordered by a peer
    // does not trigger the listeners.
    Destroyed.Send();
}

void MineableObject::DestroyObjectRPC() {
    m_Gone = true;
    if (!GetObject().IsDestroyRequested()) GetApp().Destroy(GetObject());
}

} // namespace ew::game
