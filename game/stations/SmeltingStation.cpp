/*
 * Runs a station that burns fuel to turn input items into results in its loot slots. The master
 * decides: changes of fuel or input lead to CheckFuel, which starts or stops C_Burn, and that
 * routine counts down the times stored on the items. BurnRPC and ProgressRPC carry the outcome to
 * the other copies. On each copy a change of IsBurning drives fire, sound, glow, light and damage
 * area through OnChanged_IsBurning, while Update fades the sound. The slots must exist before any
 * of this touches them, so restoring waits for Start.
 */
#include "game/stations/SmeltingStation.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleEffect.h"
#include "game/items/CollectionUtils.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemDatabase.h"
#include "game/items/SavableItem.h"
#include "game/player/DamageArea.h"
#include "game/stations/Firelight.h"
#include "game/stations/LootObject.h"

#include <algorithm>

namespace ew::game {

namespace {
constexpr float kFireFadeSpeed = 3.f;
constexpr const char* kFuelTime = "Fuel Time";
constexpr const char* kBurnTime = "Burn Time";
constexpr const char* kBurnResult = "Burn Result";
} // namespace

void SmeltingStation::Awake() {
    SharedContainer::Awake();
    RegisterUsedRpc();
    if (net::NetworkView* view = View()) {
        view->RegisterRpc("BurnRPC", *this, &SmeltingStation::BurnRPC);
        view->RegisterRpc("ProgressRPC", *this, &SmeltingStation::ProgressRPC);
    }
}

void SmeltingStation::Start() {
    m_MasterAtStart = IsMaster();
    // Who is master is read once: a later master does not re-check its own changes.
    Callback<ItemHolder&> check;
    // On other devices the callback stays empty and MakeHolder adds no second listener, so their
    // own changes are only sent, for the master to judge in OnSlotReceived.
    if (m_MasterAtStart) check = Callback<ItemHolder&>(*this, [this](ItemHolder&) { CheckFuel(); });
    FuelSlot = MakeHolder(FuelIndex(), check);
    InputSlot = MakeHolder(InputIndex(), check);
    for (int i = 0; i < std::max(0, m_LootContainerSize); ++i) LootSlots.push_back(MakeHolder(i));
    MarkSlotsCreated();
    // Added before the forced update below, so that update also puts the effects into their unlit
    // state.
    IsBurning.AddChangeListener(Callback<>(*this, &SmeltingStation::OnChanged_IsBurning));
    IsBurning.SetAndForceUpdate(false);
}

ItemHolder* SmeltingStation::HolderAt(int slot) const {
    // Checked against the list as well as the authored size, because the list is still empty
    // before Start.
    if (slot >= 0 && slot < m_LootContainerSize && static_cast<std::size_t>(slot) < LootSlots.size())
        return LootSlots[static_cast<std::size_t>(slot)].get();
    if (slot == FuelIndex()) return FuelSlot.get();
    if (slot == InputIndex()) return InputSlot.get();
    return nullptr;
}

ItemHolderList SmeltingStation::AnswerOrder() const {
    ItemHolderList order = LootSlots;
    order.push_back(FuelSlot);
    order.push_back(InputSlot);
    return order;
}

void SmeltingStation::AnswerState(const net::PlayerInfo& asker) {
    net::NetworkView* view = View();
    if (!view) return;
    view->RPC("UsedRPC", asker, m_Used);
    // Progress is not part of the answer; a burning station sends it with its next tick.
    view->RPC("BurnRPC", asker, IsBurning.Get());
}

// Received items are put in silently, so the CheckFuel listener from Start does not hear them.
// This asks for the master of the moment, not the one at Start.
void SmeltingStation::OnSlotReceived(int slot) {
    if (IsMaster() && (slot == FuelIndex() || slot == InputIndex())) CheckFuel();
}

const char* SmeltingStation::UsedMessage() const {
    return m_Type == SmeltingStationType::Campfire ? "Campfire is used by another player!"
                                                   : "Furnace is used by another player!";
}

// ---- using it

void SmeltingStation::OnInteract(PlayerEventHandler&) {
    if (m_Used) {
        PushMessage(UsedMessage());
        return;
    }
    InventoryController* inventory = Inventory();
    if (!inventory) return;
    Attempt<Ref<SmeltingStation>>& open =
        m_Type == SmeltingStationType::Campfire ? inventory->OpenCampfire : inventory->OpenFurnace;
    // The station is marked as used only after its screen has really opened; a refused attempt
    // tells nobody.
    if (!open.Try(Ref<SmeltingStation>(this))) return;
    BeginUse();
}

// ---- burning (master)

void SmeltingStation::CheckFuel() {
    // The conditional yields a pointer of its own, whose life the reference extends, so the item
    // stays alive to the end of this method even if its slot changes.
    const std::shared_ptr<SavableItem>& fuel = FuelSlot ? FuelSlot->CurrentItem() : nullptr;
    const std::shared_ptr<SavableItem>& input = InputSlot ? InputSlot->CurrentItem() : nullptr;
    const bool canBurn = fuel && input && fuel->HasProperty(kFuelTime) && input->HasProperty(kBurnTime) &&
                         input->HasProperty(kBurnResult);
    if (canBurn && !IsBurning.Get()) {
        // These point at the values held by the items, not at copies, which is how C_Burn counts
        // down on the items themselves.
        m_FuelTimeProperty = fuel->GetPropertyValue(kFuelTime);
        m_BurnTimeProperty = input->GetPropertyValue(kBurnTime);
        m_ItemResult = input->GetPropertyValue(kBurnResult)->String();
        // Set before the routine starts, so a further CheckFuel finds the station burning and
        // starts no second one.
        IsBurning.Set(true);
        m_BurningHandler = StartRoutine(C_Burn());
        SendBurn(true);
    } else if (!canBurn && IsBurning.Get()) {
        StopAndTell();
    }
}

// Also reached through BurnRPC on copies that run no routine, hence the master test around the
// handle. Releasing the properties is what tells C_Burn that the burn has ended.
void SmeltingStation::StopBurning() {
    m_BurnTimeProperty.reset();
    m_FuelTimeProperty.reset();
    m_ItemResult.clear();
    IsBurning.Set(false);
    if (m_MasterAtStart || IsMaster()) {
        if (m_BurningHandler) StopRoutine(m_BurningHandler);
        m_BurningHandler = {};
    }
}

void SmeltingStation::StopAndTell() {
    // Emptying a slot has usually stopped it already, through CheckFuel: tell the others once.
    if (!IsBurning.Get()) return;
    StopBurning();
    SendBurn(false);
}

void SmeltingStation::SendBurn(bool burn) {
    if (CanSend()) View()->RPC("BurnRPC", net::RpcTargets::Others, burn);
}

void SmeltingStation::AddResult() {
    const ItemDatabase* database = Database();
    std::shared_ptr<const ItemData> result;
    if (!database || !database->FindItemByName(m_ItemResult, result)) {
        GetLog().Warning("The item has burned but no result was given, make sure the item has the 'Burn Result' "
                         "property, so we know what to add as a result of burning / smelting.");
        return;
    }
    // A unit no slot takes is lost.
    CollectionUtils::AddItem(result, 1, LootSlots);
}

Routine SmeltingStation::C_Burn() {
    // The first tick comes after a full interval, so lighting the station costs no burn time at
    // once.
    co_await WaitSeconds(UPDATE_INTERVAL);
    while (true) {
        // Looked at anew on each tick, since players can change the slots while the routine waits.
        if (!FuelSlot->HasItem() || !InputSlot->HasItem() || !m_BurnTimeProperty || !m_FuelTimeProperty) {
            StopAndTell();
            co_return;
        }
        // The times live on the items, so a unit taken out half burned keeps what it has left.
        ItemProperty::Float& burn = m_BurnTimeProperty->Float();
        burn.m_Current -= UPDATE_INTERVAL;
        // Runs from 0 to 1: with a default of 10 and 7.5 left it is 0.25. A default of 0 counts as
        // finished, which avoids dividing by zero.
        Progress.Set(burn.m_Default > 0.f ? 1.f - burn.m_Current / burn.m_Default : 1.f);
        if (CanSend()) View()->RPC("ProgressRPC", net::RpcTargets::Others, Progress.Get());

        if (burn.m_Current <= 0.f) {
            // Has to come before the input is taken: removing the last unit can run CheckFuel and
            // StopBurning, which clears the name of the result.
            AddResult();
            // The last unit ends the burn, and this tick then takes nothing from the fuel.
            if (InputSlot->HasItem() && InputSlot->CurrentItem()->CurrentInStack() == 1) {
                InputSlot->SetItem(nullptr);
                // Needed where this device became master after Start: its own slot changes run no
                // CheckFuel, so nothing else would stop the burn.
                StopAndTell();
                co_return;
            }
            // Refilled for the next unit of the stack before one is removed, because the removal
            // can run listeners that release the property `burn` refers to.
            burn.m_Current = burn.m_Default;
            int removed = 0;
            InputSlot->RemoveFromStack(1, removed);
        }
        if (!m_FuelTimeProperty) co_return; // stopped by the change above
        ItemProperty::Float& fuel = m_FuelTimeProperty->Float();
        fuel.m_Current -= UPDATE_INTERVAL;
        if (fuel.m_Current <= 0.f) {
            if (FuelSlot->HasItem() && FuelSlot->CurrentItem()->CurrentInStack() == 1) {
                FuelSlot->SetItem(nullptr);
                StopAndTell();
                co_return;
            }
            // Same order as for the input: the next unit starts with its full time before the
            // stack shrinks.
            fuel.m_Current = fuel.m_Default;
            int removed = 0;
            FuelSlot->RemoveFromStack(1, removed);
        }
        co_await WaitSeconds(UPDATE_INTERVAL);
    }
}

// ---- every copy

void SmeltingStation::BurnRPC(bool burn) {
    // Only a stop during a burn takes the longer way through StopBurning, which also releases the
    // properties; the other cases just set the flag.
    if (!IsBurning.Get() || burn) IsBurning.Set(burn);
    else StopBurning();
}

void SmeltingStation::ProgressRPC(float progress) { Progress.Set(progress); }

void SmeltingStation::OnChanged_IsBurning() {
    const bool burning = IsBurning.Get();
    if (ParticleEffect* fire = m_Fire.Get()) {
        if (burning) fire->Play();
        else fire->Stop();
    }
    // Only the target changes here; Update moves the real volume towards it.
    m_FireTargetVolume = burning ? m_FireVolume : 0.f;
    // A source still fading out is playing, so it is not restarted and simply grows louder again.
    if (AudioSource* source = m_FireSource.Get(); source && burning && !source->IsPlaying()) source->Play();
    if (DamageArea* area = m_DamageArea.Get()) area->Active = burning;
    if (SceneObject* glow = m_Glow.Get()) glow->SetActive(burning);
    if (!burning) Progress.Set(0.f);
    if (Firelight* light = m_FireLight.Get()) light->Toggle(burning);
}

void SmeltingStation::Update() {
    AudioSource* source = m_FireSource.Get();
    if (!source) return;
    const float volume = source->Volume();
    if (volume == m_FireTargetVolume) return;
    const float step = kFireFadeSpeed * Time().DeltaTime();
    // Limited by the target so the volume does not swing around it. At a speed of 3, fading from
    // 0.6 to 0 takes 0.2 s.
    const float next = volume < m_FireTargetVolume ? std::min(m_FireTargetVolume, volume + step)
                                                   : std::max(m_FireTargetVolume, volume - step);
    source->SetVolume(next);
    // Stopped only when silent, so the sound is not cut off while it fades.
    if (next <= 0.f) source->Stop();
}

// ---- restoring

void SmeltingStation::SetItems(int fuelId, int fuelAmount, int inputId, int inputAmount) {
    StartRoutine(C_SetItems(fuelId, fuelAmount, inputId, inputAmount));
}

// Puts fuel and input back with the ordinary SetItem, unlike the silent restore of the loot slots.
Routine SmeltingStation::C_SetItems(int fuelId, int fuelAmount, int inputId, int inputAmount) {
    while (!SlotsExist()) co_await NextFrame{};
    const ItemDatabase* database = Database();
    if (!database) co_return;
    std::shared_ptr<const ItemData> data;
    if (database->FindItemById(fuelId, data)) FuelSlot->SetItem(std::make_shared<SavableItem>(data, fuelAmount));
    // On a device that was master at Start this runs CheckFuel with both slots filled, so a
    // station saved with fuel and input lights again. The fuel alone, set just before, is not
    // enough.
    if (database->FindItemById(inputId, data)) InputSlot->SetItem(std::make_shared<SavableItem>(data, inputAmount));
}

void SmeltingStation::SetLootItems(std::vector<int> ids, std::vector<int> amounts, std::vector<int> durabilities) {
    StartRoutine(C_SetLootItems(std::move(ids), std::move(amounts), std::move(durabilities)));
}

Routine SmeltingStation::C_SetLootItems(std::vector<int> ids, std::vector<int> amounts, std::vector<int> durabilities) {
    while (!SlotsExist()) co_await NextFrame{};
    // An id that is not found leaves its loot slot as it is, and no slot is sent; a later joiner
    // gets the contents from the owner's answer.
    if (const ItemDatabase* database = Database()) RestoreSlots(*database, LootSlots, ids, amounts, durabilities);
}

} // namespace ew::game
