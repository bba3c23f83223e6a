#pragma once
// A container whose slots every player of the room shares: the placed storage box, or a creature's
// loot (disabled until the creature dies). Its lid opens while a player loots it, which tells the
// other players that it is in use.
#include "engine/core/Object.h"
#include "game/items/ItemToGenerate.h"
#include "game/stations/SharedContainer.h"

#include <vector>

namespace ew::game {

class LootObject : public SharedContainer {
public:
    ItemHolderList ItemHolders;

    // ---- authored
    int m_Capacity = 8;
    std::vector<ItemToGenerate> m_InitialItems;
    Ref<SceneObject> m_Cover; // the lid; may be absent
    float m_OpenSpeed = 6.f;
    float m_ClosedRotation = 0.f;
    float m_OpenRotation = 60.f;
    bool m_SaveItems = false;

    float m_CurrentRotation = 0.f;
    bool m_Open = false;

    void OnInteract(PlayerEventHandler& player) override;
    ItemHolder* HolderAt(int slot) const override;

    // Only writes when this container keeps its contents.
    void SaveContents();
    // Restores saved contents once the slots exist, without sending them: later joiners ask.
    void SetLootItems(std::vector<int> ids, std::vector<int> amounts, std::vector<int> durabilities);

protected:
    void Awake() override;
    void Start() override;
    ItemHolderList AnswerOrder() const override { return ItemHolders; }
    void AnswerState(const net::PlayerInfo& asker) override;

private:
    void OpenRPC(bool open);
    void OnChanged_InventoryState();
    void MoveCover(bool open);
    Routine C_Cover(bool open);
    Routine C_SetLootItems(std::vector<int> ids, std::vector<int> amounts, std::vector<int> durabilities);

    bool m_ListeningToInventory = false;
    RoutineHandle m_CoverRoutine;
};

// Fills holders from saved arrays: an id that is not found (-1 among them) leaves the slot as it is.
// Items are put in silently, and get the saved durability when it is not -1.
void RestoreSlots(const ItemDatabase& database, ItemHolderSpan holders, const std::vector<int>& ids,
                  const std::vector<int>& amounts, const std::vector<int>& durabilities);

} // namespace ew::game
