#pragma once
// An anvil: restores the durability of a damaged, craftable item for a share of its recipe. Two
// shared slots (input 0, result 1); the repair is timed and the item moved by the master client,
// and the player who asked pays from their own inventory once the master says it is done.
#include "engine/core/Object.h"
#include "game/core/Activity.h"
#include "game/core/Message.h"
#include "game/core/Value.h"
#include "game/stations/SharedContainer.h"

#include <string>
#include <vector>

namespace ew::game {

class ItemContainer;
class Slot;
struct Recipe;

class Anvil : public SharedContainer {
public:
    static constexpr float UPDATE_INTERVAL = 0.1f;

    struct ItemToRepair {
        const game::Recipe* Recipe = nullptr;
        std::shared_ptr<ItemProperty::Value> DurabilityProperty;
    };
    struct RequiredItem {
        std::string Name;
        int Needs = 0;
        int Has = 0;
        bool HasEnough() const { return Has >= Needs; }
    };

    Activity Repairing;
    Value<float> RepairProgress{0.f};
    Value<bool> InputItemReadyForRepair{false};
    // Sent on the master when a repair completes.
    Message<> RepairFinished;

    std::shared_ptr<ItemHolder> InputHolder;
    std::shared_ptr<ItemHolder> ResultHolder;
    ItemToRepair InputItem;
    std::vector<RequiredItem> RequiredItems;

    // ---- authored
    float m_RequirementRatio = 0.6f;

    void OnInteract(PlayerEventHandler& player) override;
    ItemHolder* HolderAt(int slot) const override;

    bool TryStart_Repairing();
    void CalculateRequiredItems(const game::Recipe& recipe, float durabilityRatio);
    bool HasRequiredItems();
    // Seconds the repair of the current input takes.
    float RequiredRepairTime() const;

    // Restores saved contents once the slots exist (new items with default properties).
    void SetItems(int inputId, int inputAmount, int resultId, int resultAmount);

protected:
    void Awake() override;
    void Start() override;
    ItemHolderList AnswerOrder() const override { return {InputHolder, ResultHolder}; }
    void AnswerState(const net::PlayerInfo& asker) override;
    void OnSlotReceived(int slot) override;

private:
    void CheckInput();
    void On_InventorySlotRefreshed(Slot& slot);
    void OnStop_Repairing();
    void On_RepairFinished();
    void TakeRequiredItems();
    void RepairRPC(const net::MessageInfo& info);
    void RepairFinishedRPC();
    void ProgressRPC(float progress);
    Routine C_Repair();
    Routine C_SetItems(int inputId, int inputAmount, int resultId, int resultAmount);

    Ref<ItemContainer> m_Inventory;
    // On the master: the other player whose repair is running (actor 0: none).
    std::int32_t m_Repairer = 0;
    bool m_MasterAtStart = false;
};

} // namespace ew::game
