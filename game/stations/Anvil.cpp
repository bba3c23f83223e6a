/*
 * Runs a repair across the network: the master client times it and moves the item, while the
 * asking player's device checks and pays the ingredients. CheckInput decides whether the input can
 * be repaired and fills InputItem and RequiredItems; starting Repairing then either runs C_Repair
 * locally or sends RepairRPC to the master. Progress goes out to the others as it changes, and a
 * progress of 0 also ends the activity on a waiting client. m_Repairer tells the master whose
 * repair is running, and so who pays.
 */
#include "game/stations/Anvil.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "game/core/GUIController.h"
#include "game/core/MonoSingleton.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/ItemDatabase.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"

namespace ew::game {

void Anvil::Awake() {
    SharedContainer::Awake();
    RegisterUsedRpc();
    if (net::NetworkView* view = View()) {
        view->RegisterRpc("RepairRPC", *this, &Anvil::RepairRPC);
        view->RegisterRpc("RepairFinishedRPC", *this, &Anvil::RepairFinishedRPC);
        view->RegisterRpc("ProgressRPC", *this, &Anvil::ProgressRPC);
    }
}

void Anvil::Start() {
    InputHolder = MakeHolder(0, Callback<ItemHolder&>(*this, [this](ItemHolder&) { CheckInput(); }));
    ResultHolder = MakeHolder(1);
    // Called after both holders exist, because C_SetItems waits for this mark and then uses them
    // without a null check.
    MarkSlotsCreated();
    if (GUIController* gui = MonoSingleton<GUIController>::Instance(GetApp()))
        if (ItemContainer* inventory = gui->FindContainer("Inventory")) {
            m_Inventory = Ref<ItemContainer>(inventory);
            inventory->Slot_Refreshed.AddListener(Callback<Slot&>(*this, &Anvil::On_InventorySlotRefreshed));
        }
    Repairing.AddStartTryer(Tryer<>(*this, &Anvil::TryStart_Repairing));
    m_MasterAtStart = IsMaster();
    // These two handlers end the timer and move the item, which is the master's work; other
    // clients learn the outcome through the RPCs.
    if (m_MasterAtStart) {
        Repairing.AddStopListener(Callback<>(*this, &Anvil::OnStop_Repairing));
        RepairFinished.AddListener(Callback<>(*this, &Anvil::On_RepairFinished));
    }
}

ItemHolder* Anvil::HolderAt(int slot) const {
    // Null until Start has made the holders, and for any slot other than 0 and 1.
    if (slot == 0) return InputHolder.get();
    if (slot == 1) return ResultHolder.get();
    return nullptr;
}

void Anvil::AnswerState(const net::PlayerInfo& asker) {
    if (net::NetworkView* view = View()) view->RPC("UsedRPC", asker, m_Used);
}

void Anvil::OnSlotReceived(int slot) {
    // Also when the item is taken out: a repair with nothing left to repair stops.
    if (IsMaster() && slot == 0) CheckInput();
}

// ---- what the repair needs

void Anvil::CheckInput() {
    const std::shared_ptr<SavableItem>& item = InputHolder ? InputHolder->CurrentItem() : nullptr;
    std::shared_ptr<ItemProperty::Value> durability = item ? item->GetPropertyValue(kDurabilityProperty) : nullptr;
    const ItemData* data = item ? item->ItemData().get() : nullptr;
    // The item needs a durability property, a craftable definition with a recipe, and a durability
    // that is not already full.
    const bool ready = durability && data && data->IsCraftable() && data->Recipe() &&
                       durability->Float().m_Default > 0.f && durability->Float().Ratio() != 1.f;
    if (!ready) {
        // RequiredItems is deliberately left as it is here: payment happens after the input slot
        // has been emptied and still needs the last computed list.
        InputItemReadyForRepair.SetAndForceUpdate(false);
        if (Repairing.Active()) Repairing.ForceStop();
        return;
    }
    InputItem.Recipe = &*data->Recipe();
    InputItem.DurabilityProperty = std::move(durability);
    CalculateRequiredItems(*InputItem.Recipe, InputItem.DurabilityProperty->Float().Ratio());
    InputItemReadyForRepair.SetAndForceUpdate(true);
}

// With the default ratio 0.6, half the durability left and 10 of an ingredient in the recipe, the
// need is 0.6 * 0.5 * 10 = 3, plus 1, so 4. At 90% durability an ingredient of 1 gives 0.06, which
// rounds to 0, plus 1, so 1.
void Anvil::CalculateRequiredItems(const Recipe& recipe, float durabilityRatio) {
    RequiredItems.clear();
    const ItemContainer* inventory = m_Inventory.Get();
    for (const auto& ingredient : recipe.RequiredItems()) {
        RequiredItem required;
        required.Name = ingredient.Name();
        // At least one of each, however little is missing.
        required.Needs =
            RoundToInt(m_RequirementRatio * ((1.f - durabilityRatio) * static_cast<float>(ingredient.Amount()))) + 1;
        // Without an inventory the player counts as having none, so the repair cannot start from
        // this device.
        required.Has = inventory ? inventory->GetItemCount(required.Name) : 0;
        RequiredItems.push_back(std::move(required));
    }
}

bool Anvil::HasRequiredItems() {
    for (const RequiredItem& required : RequiredItems) {
        if (required.HasEnough()) continue;
        // The first shortage is enough to stop a running repair, for instance when ingredients are
        // dropped halfway.
        if (Repairing.Active()) Repairing.ForceStop();
        return false;
    }
    return true;
}

float Anvil::RequiredRepairTime() const {
    if (!InputItem.Recipe || !InputItem.DurabilityProperty) return 0.f;
    // The missing share of the recipe's duration: at a ratio of 0.25 and a duration of 10 the
    // repair takes 7.5 seconds.
    return (1.f - InputItem.DurabilityProperty->Float().Ratio()) * static_cast<float>(InputItem.Recipe->Duration());
}

void Anvil::On_InventorySlotRefreshed(Slot&) {
    if (!InputItemReadyForRepair.Get() || !InputItem.Recipe || !InputItem.DurabilityProperty) return;
    CalculateRequiredItems(*InputItem.Recipe, InputItem.DurabilityProperty->Float().Ratio());
    // Forced because the flag is already true here, while the counts in RequiredItems are new.
    InputItemReadyForRepair.SetAndForceUpdate(true);
    // Only the asker's own ingredients count: the master's inventory says nothing about a repair
    // another player asked for (that player's device checks its own).
    if (Repairing.Active() && m_Repairer == 0) HasRequiredItems();
}

// ---- repairing

bool Anvil::TryStart_Repairing() {
    if (!InputItemReadyForRepair.Get()) return false;
    const bool master = IsMaster();
    // The request came from another player, whose device has already checked the ingredients, so
    // the master's own inventory is not consulted.
    if (master && m_Repairer != 0) {
        StartRoutine(C_Repair());
        return true;
    }
    if (!HasRequiredItems()) return false;
    // When nothing can be sent, the repair runs on this device alone.
    if (master || !CanSend()) {
        StartRoutine(C_Repair());
        return true;
    }
    // Returning true makes the activity run here without a local timer; it ends when the master
    // reports progress 0 or the finished repair.
    View()->RPC("RepairRPC", net::RpcTargets::MasterClient);
    return true;
}

Routine Anvil::C_Repair() {
    const float required = RequiredRepairTime();
    // Held locally because the item leaves the input slot before the last step, and InputItem may
    // by then describe something else.
    std::shared_ptr<ItemProperty::Value> durability = InputItem.DurabilityProperty;
    float elapsed = 0.f;
    // A required time of 0 skips the loop and with it the division. The last step can overshoot:
    // at 0.25 seconds the progress goes 0.4, 0.8, 1.2.
    while (elapsed < required) {
        co_await WaitSeconds(UPDATE_INTERVAL);
        elapsed += UPDATE_INTERVAL;
        RepairProgress.Set(elapsed / required);
        if (CanSend()) View()->RPC("ProgressRPC", net::RpcTargets::Others, RepairProgress.Get());
    }
    RepairProgress.Set(0.f);
    if (CanSend()) View()->RPC("ProgressRPC", net::RpcTargets::Others, 0.f);
    RepairFinished.Send();
    // Last, so the result slot sends the full durability to the others.
    if (durability) durability->SetValue(ItemProperty::Type::Float,
                                         ItemProperty::Float{durability->Float().m_Default, durability->Float().m_Default},
                                         true);
}

void Anvil::OnStop_Repairing() {
    // Ends the timer, so a stopped repair never reaches the step that moves the item.
    StopAllRoutines();
    RepairProgress.Set(0.f);
    if (CanSend()) View()->RPC("ProgressRPC", net::RpcTargets::Others, 0.f);
}

void Anvil::On_RepairFinished() {
    // Taken before the input is cleared, so the same item, with its properties, moves to the
    // result slot.
    std::shared_ptr<SavableItem> item = InputHolder->CurrentItem();
    InputHolder->SetItem(nullptr);
    ResultHolder->SetItem(std::move(item));
    // 0 means the repair was started on this device, so its own inventory pays.
    if (m_Repairer == 0) {
        TakeRequiredItems();
        return;
    }
    const net::PlayerInfo* repairer = Network() ? Network()->FindPlayer(m_Repairer) : nullptr;
    // Cleared before the message goes out, so the next repair started here is charged to this
    // device again.
    m_Repairer = 0;
    if (repairer && CanSend()) View()->RPC("RepairFinishedRPC", *repairer);
}

void Anvil::TakeRequiredItems() {
    ItemContainer* inventory = m_Inventory.Get();
    if (!inventory) return;
    // A copy: each removal refreshes the inventory, which recomputes the list.
    const std::vector<RequiredItem> paid = RequiredItems;
    for (const RequiredItem& required : paid) inventory->RemoveItems(required.Name, required.Needs);
}

void Anvil::RepairRPC(const net::MessageInfo& info) {
    // One repair at a time: a second request while one runs is not this one's repairer.
    if (!IsMaster() || Repairing.Active()) return;
    // Set before the start is tried, because TryStart_Repairing reads it to skip the local
    // ingredient check; a refused start resets it.
    m_Repairer = info.sender.actor;
    if (!Repairing.TryStart()) m_Repairer = 0;
}

void Anvil::RepairFinishedRPC() {
    // Runs on the asker's device and removes the ingredients from that player's inventory.
    TakeRequiredItems();
    if (Repairing.Active()) Repairing.ForceStop();
}

void Anvil::ProgressRPC(float progress) {
    RepairProgress.Set(progress);
    // The master sends 0 when its repair ends, finished or stopped: the one asked for here is over
    // too, and may be asked for again.
    if (progress <= 0.f && !IsMaster() && Repairing.Active()) Repairing.ForceStop();
}

// ---- using it

void Anvil::OnInteract(PlayerEventHandler&) {
    if (m_Used) {
        PushMessage("Anvil is used by another player!");
        return;
    }
    InventoryController* inventory = Inventory();
    // Use begins only if the inventory accepts opening this anvil; a refusal leaves the anvil free
    // for others.
    if (!inventory || !inventory->OpenAnvil.Try(Ref<Anvil>(this))) return;
    BeginUse();
}

// ---- restoring

void Anvil::SetItems(int inputId, int inputAmount, int resultId, int resultAmount) {
    StartRoutine(C_SetItems(inputId, inputAmount, resultId, resultAmount));
}

Routine Anvil::C_SetItems(int inputId, int inputAmount, int resultId, int resultAmount) {
    while (!SlotsExist()) co_await NextFrame{};
    const ItemDatabase* database = Database();
    if (!database) co_return;
    std::shared_ptr<const ItemData> data;
    // An id the database does not know leaves its slot untouched, and the two slots are restored
    // independently.
    if (database->FindItemById(inputId, data)) InputHolder->SetItem(std::make_shared<SavableItem>(data, inputAmount));
    if (database->FindItemById(resultId, data)) ResultHolder->SetItem(std::make_shared<SavableItem>(data, resultAmount));
}

} // namespace ew::game
