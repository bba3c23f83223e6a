#pragma once
// Something the world holds that tools take apart: a rock for pickaxes, a tree for axes. Every hit
// of the right tool takes health (less the resistance) and gives loot into the inventory, with a
// "Gathered" line in the message list; when the health is spent the object goes and leaves its
// remains ("Objects/" + name, for everybody) behind.
#include "engine/math/Color.h"
#include "engine/math/MathTypes.h"
#include "game/core/Message.h"
#include "game/items/LootItem.h"
#include "game/player/weapons/ToolHitTarget.h"
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace ew::game {

class MineableObject : public Component, public ToolHitTarget {
public:
    static constexpr const char* kObjectsFolder = "Objects/";

    // Sent by the base destruction after the object is removed.
    Message<> Destroyed;

    ToolPurpose m_RequiredToolPurpose = ToolPurpose::CutWood;
    float m_Resistance = 0.5f; // the fraction of each hit that is ignored
    // The remains' template name under "Objects/"; empty leaves nothing behind.
    std::string m_DestroyedObject;
    Vector3 m_DestroyedObjectOffset{0.f}; // in this object's axes
    std::vector<LootItem> m_Loot;
    bool m_ShowGatherMessage = true;
    Color m_MessageColor = Color::grey;
    Color m_LootNameColor = Color::yellow;
    float m_CurrentHealth = 100.f;

    float Health() const { return m_CurrentHealth; }
    // Broken or felled here, or removed for another player: it takes no more hits.
    bool IsGone() const { return m_Gone; }

    // A tool's melee hit: only a tool with the required purpose damages it and gets loot.
    void OnToolHit(const std::vector<ToolPurpose>& toolPurposes, float damage, float efficiency) override;
    void ReceiveDamage(float damage);
    // One loot entry, chosen by spawn chance, into the local player's inventory.
    void GiveLootToPlayer(float amountFactor);
    virtual void DestroyObject();
    // Removes the object on this device only (another player felled it).
    void DestroyObjectRPC();
    std::vector<float> GetLootProbabilities() const;

protected:
    // The remains, owned by this device, where the object stood.
    void CreateDestroyedObject();

    bool m_Gone = false;
};

// A tree: the base behaviour as it stands.
class MineableTree : public MineableObject {};

} // namespace ew::game
