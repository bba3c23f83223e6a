/*
 * Shows the details of a tapped item and carries out the actions offered for it. A pointer release
 * in a watched container leads to Inspect, which fills the panel and starts listening to the
 * slot's deselection and the holder's Updated. Consuming and dismantling change the holder, and
 * its message comes back through On_HolderUpdated to redraw the panel or close it. Losing the
 * selection starts a check one frame later that decides whether the panel may stay. Forget ends
 * both subscriptions and has to run before another slot is inspected.
 */
#include "game/items/ItemInspector.h"

#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiService.h"
#include "engine/ui/Window.h"
#include "game/core/AudioUtils.h"
#include "game/core/GameController.h"
#include "game/core/HealthEventData.h"
#include "game/core/PlayerEventHandler.h"
#include "game/frontend/MessageDisplayer.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/PanelSelection.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"

#include <cmath>
#include <fmt/format.h>

namespace ew::game {

namespace {
constexpr float kMessageLineHeight = 24.f;

void SetText(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.Get()) t->SetText(value);
}
void SetInspectorButtonShown(const Ref<Button>& button, bool shown) {
    if (Button* b = button.Get()) b->GetObject().SetActive(shown);
}
} // namespace

// The share is rounded first and one unit is added afterwards, so even a ratio of 0 gives 1. For a
// recipe line of 10, a ratio of 0.5 gives 10 * 0.5 * 0.6 = 3, plus 1 makes 4; a ratio of 1 gives
// 7.
int ItemInspector::DismantledAmount(float durabilityRatio, int requiredAmount) {
    // A worn-out tool (or a broken record) gives back the least, never a made-up number.
    const float ratio = std::isfinite(durabilityRatio) ? std::max(0.f, durabilityRatio) : 0.f;
    return RoundToInt(ratio * static_cast<float>(requiredAmount) * kDismantleReturn) + 1;
}

void ItemInspector::Awake() {
    // The click handlers hold a Ref and look it up on each click, so a button that outlives this
    // inspector does nothing.
    Ref<ItemInspector> self(this);
    auto wire = [&](const Ref<Button>& button, void (ItemInspector::*action)()) {
        if (Button* b = button.Get()) m_ButtonListeners.push_back(b->onClick.AddListener([self, action] {
            if (ItemInspector* inspector = self.Get()) (inspector->*action)();
        }));
    };
    wire(m_ConsumeButton, &ItemInspector::On_ConsumeClicked);
    wire(m_DismantleButton, &ItemInspector::On_DismantleClicked);
    wire(m_DropButton, &ItemInspector::On_DropClicked);
}

void ItemInspector::Start() {
    GUIController* gui = Controller();
    // An authored list wins; the controller's containers are taken just when that list is empty.
    // OnDestroy walks the same member list, so a container removed from it in between would keep
    // its callback.
    if (m_InspectableContainers.empty() && gui)
        for (const auto& container : gui->Containers()) m_InspectableContainers.push_back(container);
    for (const auto& container : m_InspectableContainers)
        if (container)
            container->Slot_PointerUp.Add(Callback<PointerEventData&, Slot&>(*this, &ItemInspector::Slot_PointerUp));
    if (!m_InventoryContainer && gui) m_InventoryContainer = Ref<ItemContainer>(gui->GetContainer("Inventory"));
}

void ItemInspector::OnDestroy() {
    for (const auto& container : m_InspectableContainers)
        if (container)
            container->Slot_PointerUp.Remove(Callback<PointerEventData&, Slot&>(*this, &ItemInspector::Slot_PointerUp));
    Forget();
}

// Handles a pointer release on a slot of a watched container. The panel opens when the inventory
// is open and the slot has an item and is the selected object. In the other cases a pending check
// is stopped and a new one started, so repeated releases do not pile up routines.
void ItemInspector::Slot_PointerUp(PointerEventData&, Slot& slot) {
    const bool open = !InventoryIsClosed(GetApp());
    if (open && slot.HasItem() && GetUi(GetApp()).Events().SelectedObject() == &slot.GetObject()) {
        Inspect(slot);
        return;
    }
    StopAllRoutines();
    StartClosingCheck();
}

void ItemInspector::Inspect(Slot& slot) {
    // Drops the previous slot and holder first. Without this, tapping the same slot twice would
    // subscribe twice, and an earlier slot could still close the panel.
    Forget();
    if (ew::Window* window = m_Window.Get()) window->Open();
    InspectedSlot = Ref<Slot>(slot);
    ShowItem();
    slot.E_Deselect.Add(Callback<BaseEventData&, Slot&>(*this, &ItemInspector::On_SlotDeselect));
    // The holder is remembered apart from the slot, so Forget unsubscribes from the one that was
    // listened to even if the slot shows another by then. The weak pointer does not keep a removed
    // holder alive.
    m_InspectedHolder = slot.ItemHolderPtr();
    if (ItemHolder* holder = slot.GetItemHolder())
        holder->Updated.AddListener(Callback<ItemHolder&>(*this, &ItemInspector::On_HolderUpdated));
}

// Can be called repeatedly or with nothing inspected: an expired holder and an empty slot
// reference are skipped, and both members end up cleared.
void ItemInspector::Forget() {
    if (const auto holder = m_InspectedHolder.lock())
        holder->Updated.RemoveListener(Callback<ItemHolder&>(*this, &ItemInspector::On_HolderUpdated));
    m_InspectedHolder.reset();
    Slot* slot = InspectedSlot.Get();
    InspectedSlot.Reset();
    if (slot) slot->E_Deselect.Remove(Callback<BaseEventData&, Slot&>(*this, &ItemInspector::On_SlotDeselect));
}

void ItemInspector::On_SlotDeselect(BaseEventData&, Slot&) { StartClosingCheck(); }

// Runs for stack and property changes as well as new content. A holder that still has an item is
// redrawn, even if it is a different item from the one tapped; an emptied one ends the inspection.
void ItemInspector::On_HolderUpdated(ItemHolder& holder) {
    if (holder.HasItem()) {
        ShowItem();
        return;
    }
    if (ew::Window* window = m_Window.Get()) window->Close();
    Forget();
}

void ItemInspector::StartClosingCheck() {
    if (IsActiveAndEnabled()) StartRoutine(C_ClosingCheck());
}

Routine ItemInspector::C_ClosingCheck() {
    // The check is started from within selection and pointer events, so it waits a frame and then
    // reads the selection they settled on.
    co_await NextFrame{};
    SceneObject* selected = GetUi(GetApp()).Events().SelectedObject();
    const Slot* slot = selected ? selected->GetComponent<Slot>() : nullptr;
    // Another filled slot may have taken the selection; the panel then stays open.
    if (slot && slot->HasItem()) co_return;
    ew::Window* window = m_Window.Get();
    // Its own buttons take the selection when pressed; the panel stays until they let it go.
    if (Selectable* control = selected && window && IsInside(selected, window->GetObject()) ? selected->GetComponent<Selectable>() : nullptr) {
        Ref<ItemInspector> self(this);
        // The check runs again once this control is deselected, so moving from one panel button to
        // another keeps the panel open, while leaving them closes it.
        m_ControlWatch.Watch(*control, [self] {
            if (ItemInspector* inspector = self.Get()) inspector->StartClosingCheck();
        });
        co_return;
    }
    if (window) window->Close();
    Forget();
}

void ItemInspector::ShowItem() {
    const Slot* slot = InspectedSlot.Get();
    const auto item = slot ? slot->CurrentItem() : nullptr;
    // Returns before touching the panel, so the previous texts and icon remain when there is
    // nothing to show.
    if (!item || !item->ItemData()) return;
    const ItemData& data = *item->ItemData();
    SetText(m_ItemName, data.DisplayName());
    const int lines = static_cast<int>(data.m_Descriptions.size());
    // A missing description is written as an empty text; otherwise the previous item's line would
    // stay visible.
    SetText(m_MainDescription, lines > 0 ? item->GetDescription(0, GetLog()) : "");
    SetText(m_SecondaryDescription, lines > 1 ? item->GetDescription(1, GetLog()) : "");
    if (Image* icon = m_Icon.Get()) icon->SetSprite(data.m_Icon);

    std::shared_ptr<ItemProperty::Value> durability;
    const bool hasDurability = item->FindPropertyValue("Durability", durability);
    if (Image* bar = m_DurabilityBar.Get()) {
        // The bar is switched both ways because the same panel serves items with and without
        // durability. The ratio is read just when the property was found, as the pointer is null
        // until then.
        bar->GetObject().SetActive(hasDurability);
        if (hasDurability) bar->SetFillAmount(durability->Float().Ratio());
    }
    std::shared_ptr<ItemProperty::Value> magazine;
    SetText(m_Magazine, item->FindPropertyValue("Magazine", magazine) ? "Magazine: " + magazine->ToString() : "");

    SetInspectorButtonShown(m_ConsumeButton, item->HasProperty("Can Consume"));
    SetInspectorButtonShown(m_DismantleButton, item->HasProperty("Can Dismantle"));
    SetInspectorButtonShown(m_DropButton, true);
}

// Returns the address of an entry in m_ConsumeClips, valid until that list changes. Empty entries
// are skipped, the first matching name wins, and null means no match.
const AudioClipPtr* ItemInspector::FindConsumeClip(std::string_view name) const {
    for (const AudioClipPtr& clip : m_ConsumeClips)
        if (clip && clip->Name() == name) return &clip;
    return nullptr;
}

void ItemInspector::On_ConsumeClicked() {
    Slot* slot = InspectedSlot.Get();
    ItemHolder* holder = slot ? slot->GetItemHolder() : nullptr;
    const auto item = holder ? holder->CurrentItem() : nullptr;
    if (!item || !item->HasProperty("Can Consume")) return;
    const float now = Time().TimeF();
    // The cooldown belongs to the panel, not to the item: after eating at 10.0, another item is
    // refused up to and including 13.0.
    if (now - m_LastConsumeTime <= kConsumeCooldown) return;
    PlayerEventHandler* player = Player();
    if (!player) return;

    Random& random = GetApp().GetRandom();
    std::shared_ptr<ItemProperty::Value> change;
    // Each effect is optional and rolls its own random amount from the property's range. A
    // negative roll lowers the value, so one item can fill hunger and cost thirst.
    if (item->FindPropertyValue("Thirst Change", change))
        player->Thirst.Set(player->Thirst.Get() + static_cast<float>(change->RandomInt().RandomValue(random)));
    if (item->FindPropertyValue("Hunger Change", change))
        player->Hunger.Set(player->Hunger.Get() + static_cast<float>(change->RandomInt().RandomValue(random)));
    if (item->FindPropertyValue("Health Change", change))
        player->ChangeHealth.Try(HealthEventData(static_cast<float>(change->RandomInt().RandomValue(random))));
    std::shared_ptr<ItemProperty::Value> sound;
    if (item->FindPropertyValue("Consume Sound", sound)) {
        const AudioClipPtr* clip = FindConsumeClip(sound->Sound());
        AudioUtils* audio = GameController::Audio(GetApp());
        if (clip && audio) audio->Play2D(*clip, m_ConsumeVolume);
    }
    // Emptying the holder sends Updated, which closes the panel and forgets the slot before the
    // selection is cleared. With more than one left, RemoveFromStack sends the same message and
    // the panel is redrawn with the item still inspected.
    if (item->CurrentInStack() == 1) {
        holder->SetItem(nullptr);
        GetUi(GetApp()).Events().ClearSelection();
    } else {
        int removed = 0;
        holder->RemoveFromStack(1, removed);
    }
    m_LastConsumeTime = now;
}

void ItemInspector::On_DismantleClicked() {
    Slot* slot = InspectedSlot.Get();
    ItemHolder* holder = slot ? slot->GetItemHolder() : nullptr;
    const auto item = holder ? holder->CurrentItem() : nullptr;
    if (!item || !item->ItemData()) return;
    const ItemData& data = *item->ItemData();
    std::shared_ptr<ItemProperty::Value> durability;
    if (!data.m_Recipe || !item->FindPropertyValue("Durability", durability)) {
        GetLog().Warning("[ItemInspector] - '{}' has no recipe or no durability; it cannot be dismantled.", data.m_Name);
        return;
    }
    // The ratio is taken before the holder is emptied, and emptying comes before the materials are
    // added so that the freed cell can take some of them. The local item pointer keeps data and
    // its recipe usable after the holder has let go.
    const float ratio = durability->Float().Ratio();
    holder->SetItem(nullptr);
    if (ItemContainer* inventory = m_InventoryContainer.Get())
        for (const RequiredItem& r : data.m_Recipe->m_RequiredItems)
            inventory->TryAddItem(r.m_Name, DismantledAmount(ratio, r.m_Amount));
    if (MessageDisplayer* list = MessageDisplayer::Find(GetScene()))
        list->PushMessage(fmt::format("<color=yellow>{0}</color> has been dismantled", data.m_Name), Color::white,
                          kMessageLineHeight);
    m_DismantleAudio.Play2D(GetApp(), ItemSelectionMethod::RandomlyButExcludeLast);
}

void ItemInspector::On_DropClicked() {
    Slot* slot = InspectedSlot.Get();
    const auto item = slot ? slot->CurrentItem() : nullptr;
    InventoryController* inventory = InventoryController::Find(GetScene());
    if (!item || !item->ItemData() || !inventory) return;
    // What cannot be thrown stays where it is, in the hands too.
    if (item->ItemData()->m_IsBuildable || item->ItemData()->m_WorldObject.empty()) return;
    // An item in the player's hands is unequipped before it is dropped, so the hands do not go on
    // holding something that lies in the world.
    if (PlayerEventHandler* player = Player(); player && player->EquippedItem.Get() == item)
        player->ChangeEquippedItem.Try(std::shared_ptr<SavableItem>(), true);
    // A refused drop ends here, without the sound and with the selection kept, so the panel stays
    // on the item.
    if (!inventory->Try_DropItem(item, slot)) return;
    m_ItemDropAudio.Play2D(GetApp(), ItemSelectionMethod::RandomlyButExcludeLast);
    GetUi(GetApp()).Events().ClearSelection();
}

} // namespace ew::game
