/*
 * Creates the slots of a shared container, fills them with generated items and later with saved
 * ones, and runs the lid that marks it as in use. A successful interaction opens the lid here,
 * tells the other players and listens to the inventory state; when the inventory closes, the same
 * steps run backwards. On the other copies OpenRPC sets the same flag and moves the same lid.
 * Restoring waits in a routine, because saved contents may arrive before Start has made the slots.
 */
#include "game/stations/LootObject.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Rotation.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemDatabase.h"
#include "game/items/SavableItem.h"

#include <algorithm>
#include <cmath>

namespace ew::game {

void LootObject::Awake() {
    SharedContainer::Awake();
    if (net::NetworkView* view = View()) view->RegisterRpc("OpenRPC", *this, &LootObject::OpenRPC);
}

void LootObject::Start() {
    for (int i = 0; i < std::max(0, m_Capacity); ++i) ItemHolders.push_back(MakeHolder(i));
    // From here on the item procedures act on the slots and waiting restores go on. It comes
    // before the database check, so the slots count as existing even when nothing can be
    // generated.
    MarkSlotsCreated();
    const ItemDatabase* database = Database();
    if (!database) return;
    // Authored items beyond the capacity are ignored: 10 entries for 8 slots use the first 8.
    const std::size_t generated = std::min(m_InitialItems.size(), ItemHolders.size());
    for (std::size_t i = 0; i < generated; ++i) {
        std::shared_ptr<SavableItem> item;
        if (m_InitialItems[i].TryGenerate(*database, GetApp().GetRandom(), item)) ItemHolders[i]->SetItem(item);
    }
}

ItemHolder* LootObject::HolderAt(int slot) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= ItemHolders.size()) return nullptr;
    return ItemHolders[static_cast<std::size_t>(slot)].get();
}

void LootObject::AnswerState(const net::PlayerInfo& asker) {
    if (net::NetworkView* view = View()) view->RPC("OpenRPC", asker, m_Open);
}

// ---- looting

void LootObject::OnInteract(PlayerEventHandler&) {
    InventoryController* inventory = Inventory();
    // The open flag is tested first, so the inventory is not asked to open a container that is
    // already in use.
    if (m_Open || !Enabled() || !inventory || !inventory->OpenLootContainer.Try(Ref<LootObject>(this))) {
        PushMessage("Storage Box is used by another player!");
        return;
    }
    if (m_Cover) {
        MoveCover(true);
        if (CanSend()) View()->RPC("OpenRPC", net::RpcTargets::Others, true);
        m_Open = true;
    }
    // One listener lasts until the inventory closes; the flag keeps a second one from being added.
    if (!m_ListeningToInventory) {
        inventory->State.AddChangeListener(Callback<>(*this, &LootObject::OnChanged_InventoryState));
        m_ListeningToInventory = true;
    }
}

void LootObject::OnChanged_InventoryState() {
    InventoryController* inventory = Inventory();
    // The listener hears other state changes too and stays registered until one of them leaves the
    // inventory closed.
    if (!inventory || !inventory->IsClosed()) return;
    inventory->State.RemoveChangeListener(Callback<>(*this, &LootObject::OnChanged_InventoryState));
    m_ListeningToInventory = false;
    if (!m_Cover) return;
    MoveCover(false);
    if (CanSend()) View()->RPC("OpenRPC", net::RpcTargets::Others, false);
    m_Open = false;
}

void LootObject::OpenRPC(bool open) {
    if (!m_Cover) return;
    m_Open = open;
    MoveCover(open);
}

void LootObject::SaveContents() {
    if (m_SaveItems) SaveItems();
}

// ---- the lid

void LootObject::MoveCover(bool open) {
    // Only the lid's own routine: a restore that is still waiting for the slots goes on.
    if (m_CoverRoutine) StopRoutine(m_CoverRoutine);
    // Cleared so that an inactive object, which starts no new routine, does not keep the handle of
    // the stopped one.
    m_CoverRoutine = {};
    if (IsActiveAndEnabled()) m_CoverRoutine = StartRoutine(C_Cover(open));
}

// Eases from wherever the lid is now, so a reversal halfway does not jump. Each frame covers a
// share of the remaining angle: at speed 6 and 1/60 s the share is 0.1, so from 0 to 60 the lid
// moves 6 degrees, then 5.4, and stops within 0.1 of the target.
Routine LootObject::C_Cover(bool open) {
    const float target = open ? m_OpenRotation : m_ClosedRotation;
    while (std::fabs(target - m_CurrentRotation) > 0.1f) {
        // Capped at 1 so that a long frame lands on the target and does not swing past it.
        const float t = std::min(1.f, Time().DeltaTime() * m_OpenSpeed);
        m_CurrentRotation += (target - m_CurrentRotation) * t;
        if (SceneObject* cover = m_Cover.Get()) cover->GetTransform().SetLocalRotation(Euler(m_CurrentRotation, 0.f, 0.f));
        co_await NextFrame{};
    }
}

// ---- restoring

void RestoreSlots(const ItemDatabase& database, ItemHolderSpan holders, const std::vector<int>& ids,
                  const std::vector<int>& amounts, const std::vector<int>& durabilities) {
    // The shortest list sets the count, so saved arrays of uneven length or from a larger
    // container are not read or written past their end.
    const std::size_t count = std::min({holders.size(), ids.size(), amounts.size(), durabilities.size()});
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<const ItemData> data;
        if (!holders[i] || !database.FindItemById(ids[i], data)) continue;
        std::shared_ptr<SavableItem> item;
        if (durabilities[i] != -1) {
            const auto properties =
                ChangePropertyValue(data->PropertyValues(), kDurabilityProperty, static_cast<float>(durabilities[i]));
            item = std::make_shared<SavableItem>(data, amounts[i], &properties);
        } else {
            item = std::make_shared<SavableItem>(data, amounts[i]);
        }
        holders[i]->SetItemRPC(std::move(item));
    }
}

void LootObject::SetLootItems(std::vector<int> ids, std::vector<int> amounts, std::vector<int> durabilities) {
    StartRoutine(C_SetLootItems(std::move(ids), std::move(amounts), std::move(durabilities)));
}

// The lists are taken by value because the routine outlives the call that started it; references
// could dangle across the wait.
Routine LootObject::C_SetLootItems(std::vector<int> ids, std::vector<int> amounts, std::vector<int> durabilities) {
    while (!SlotsExist()) co_await NextFrame{};
    if (const ItemDatabase* database = Database()) RestoreSlots(*database, ItemHolders, ids, amounts, durabilities);
}

} // namespace ew::game
