/*
 * Funnels taps, digit keys and scrolling into TrySelectSlot, which asks the player's hub to equip
 * the slot's item and then marks the slot by scale and frame. Awake wires the container's slot
 * events, but nothing can be selected until SetPlayer has attached a player and taken the slot
 * list. After that, a refresh of the selected slot selects it again, so the hands follow its
 * content. The hub's report of a changed item comes back to On_ItemChanged, which sets the aim
 * buttons and ends aiming.
 */
#include "game/items/Hotbar.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectNode.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/InventoryController.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ew::game {

namespace {

// Ranged items are aimed.
bool IsRanged(const SavableItem* item) {
    // Empty hands, or an item without its definition, count as not ranged.
    if (!item || !item->ItemData()) return false;
    const std::string& category = item->ItemData()->Category();
    return category == "Bow" || category == "Throwable" || category == "Gun";
}

// Climbs from the object under the pointer through its parents, so a release over an icon inside
// the slot counts as over the slot.
bool IsOver(const PointerEventData& e, const SceneObject& object) {
    for (const SceneObject* o = e.pointerCurrentRaycast.Get(); o; o = o->Parent())
        if (o == &object) return true;
    return false;
}

} // namespace

void Hotbar::Awake() {
    ItemContainer* container = GetComponent<ItemContainer>();
    m_HotbarContainer = Ref<ItemContainer>(container);
    if (!container) {
        GetLog().Error("[Hotbar] - No item container on '{}'; the hotbar stays empty", GetObject().Name());
        return;
    }
    container->Slot_Refreshed.AddListener(Callback<Slot&>(*this, &Hotbar::On_SlotRefreshed));
    container->Slot_PointerUp.Add(Callback<PointerEventData&, Slot&>(*this, &Hotbar::On_SlotPointerUp));
}

void Hotbar::SetPlayer() {
    PlayerEventHandler* player = Player();
    if (!player) {
        GetLog().Warning("[Hotbar] - No local player to attach to");
        return;
    }
    // Set first, because On_ItemChanged and TrySelectSlot below return at once without it.
    m_Attached = Ref<PlayerEventHandler>(player);
    player->DestroyEquippedItem.SetTryer(Tryer<>(*this, &Hotbar::Try_DestroyEquippedItem));
    // Out of the sleeping bag with the first slot in hand.
    player->Sleep.AddStopListener(Callback<>(*this, &Hotbar::On_SleepStopped));
    if (ItemContainer* container = m_HotbarContainer.Get()) m_HotbarSlots = container->Slots();

    // SetPlayer runs after each spawn, so the frame of the last one is destroyed before a new one
    // is made; otherwise they would pile up under the slots.
    if (Image* previous = m_Frame.Get()) GetApp().Destroy(previous->GetObject());
    SceneObject& frameObject = GetScene().CreateObject(kFrameName, &GetObject());
    EnsureRectNode(frameObject);
    Image& frame = AddImage(frameObject, m_FrameSprite, m_FrameColor, false);
    // Hidden until TrySelectSlot has a slot to put it on.
    frameObject.SetActive(false);
    m_Frame = Ref<Image>(frame);

    player->EquippedItem.AddChangeListener(Callback<>(*this, &Hotbar::On_ItemChanged));
    // The aim buttons start as the hands are: empty until a ranged item is taken.
    On_ItemChanged();
    // Comes after the change listener is in place, so the aim buttons can follow the first item
    // equipped.
    TrySelectSlot(m_FirstSelected);
}

int Hotbar::IndexOf(const Slot& slot) const {
    // Matches by address, so this finds the slot object itself and not one with equal content.
    for (std::size_t i = 0; i < m_HotbarSlots.size(); ++i)
        if (m_HotbarSlots[i].Get() == &slot) return static_cast<int>(i);
    return -1;
}

int Hotbar::GetSelectedItemIndex() const {
    const Slot* selected = m_SelectedSlot.Get();
    return selected ? IndexOf(*selected) : -1;
}

void Hotbar::TrySelectSlot(int index) {
    PlayerEventHandler* player = m_Attached.Get();
    if (!player || m_HotbarSlots.empty()) return;
    // With 6 slots, 9 becomes 5 and -1 becomes 0. The empty list has to be turned away above,
    // since a clamp whose upper bound is -1 and lower bound 0 is undefined.
    index = std::clamp(index, 0, static_cast<int>(m_HotbarSlots.size()) - 1);
    Slot* slot = m_HotbarSlots[static_cast<std::size_t>(index)].Get();
    if (!slot) return;
    // The slot is selected whatever the hands answer.
    player->ChangeEquippedItem.Try(slot->CurrentItem(), false);
    Slot* previous = m_SelectedSlot.Get();
    m_SelectedSlot = Ref<Slot>(slot);
    // The old slot is reset before the new one is scaled, so selecting the same slot again ends at
    // the selected scale.
    if (previous) previous->SetScale(1.f, 0.2f);
    slot->SetScale(m_SelectedSlotScale, 0.1f);

    if (Image* frame = m_Frame.Get()) {
        SceneObject& frameObject = frame->GetObject();
        frameObject.SetActive(true);
        frameObject.GetTransform().SetParent(&slot->GetTransform(), false);
        // Behind the icon, so the item stays in sight.
        frameObject.GetTransform().SetAsFirstSibling();
        RectNode& node = EnsureRectNode(frameObject);
        // Position, size and scale are set again on each move, so the frame fits the new slot
        // whatever its size.
        node.SetAnchoredPosition(Vector2(0.f));
        node.SetSizeDelta(EnsureRectNode(slot->GetObject()).Size());
        node.SetScale(1.f);
    }
}

void Hotbar::On_SlotRefreshed(Slot& slot) {
    // The hands follow the selected slot's new content.
    if (&slot == m_SelectedSlot.Get()) TrySelectSlot(IndexOf(slot));
}

void Hotbar::On_SlotPointerUp(PointerEventData& e, Slot& slot) {
    // A press that ends off the slot selects nothing, and a tap on the selected slot does not
    // equip its item again.
    if (!m_Attached || &slot == m_SelectedSlot.Get() || !IsOver(e, slot.GetObject())) return;
    // An index of -1 must not go on: TrySelectSlot would clamp it to 0 and select the first slot.
    if (const int index = IndexOf(slot); index >= 0) TrySelectSlot(index);
}

void Hotbar::On_SleepStopped() { TrySelectSlot(0); }

bool Hotbar::Try_DestroyEquippedItem() {
    PlayerEventHandler* player = m_Attached.Get();
    if (!player) return false;
    // A copy of the handle, not a look at the hub's: the item is still needed for the comparison
    // after the hands have been emptied.
    const std::shared_ptr<SavableItem> equipped = player->EquippedItem.Get();
    if (!equipped) return false;
    player->ChangeEquippedItem.Try(std::shared_ptr<SavableItem>(), true);
    for (const Ref<Slot>& slot : m_HotbarSlots) {
        // Compares handles, so only the very instance that was in hand is removed, not another
        // item of the same name.
        if (!slot || slot->CurrentItem() != equipped) continue;
        slot->GetItemHolder()->SetItem(nullptr);
        return true;
    }
    // The hands were asked to let go all the same; false says only that no hotbar slot held the
    // item.
    return false;
}

void Hotbar::On_ItemChanged() {
    PlayerEventHandler* player = m_Attached.Get();
    if (!player) return;
    const bool ranged = IsRanged(player->EquippedItem.Get().get());
    for (const Ref<SceneObject>& button : m_AimButtons)
        if (SceneObject* o = button.Get()) o->SetActive(ranged);
    // Runs on each change of item, so aiming does not carry over from one ranged item to the next.
    player->Aim.ForceStop();
}

void Hotbar::Update() {
    PlayerEventHandler* player = m_Attached.Get();
    if (!player) return;
    // Digits and scrolling both pause while SelectBuildable is active; scrolling also waits until
    // the inventory is closed.
    if (m_SelectByDigits && !player->SelectBuildable.Active()) SelectByDigits();
    if (m_EnableScrolling && !player->SelectBuildable.Active() && InventoryIsClosed(GetApp()))
        Scroll(player->ScrollValue.Get());
}

void Hotbar::SelectByDigits() {
    const Input& input = GetInput(GetApp());
    if (!input.AnyKeyDown()) return;
    const std::string& typed = input.InputString();
    int n = 0;
    // The whole typed text must be one integer: "3" selects index 2, while "3a" is refused because
    // parsing ends early. "0" gives -1, which TrySelectSlot clamps to the first slot.
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), n);
    if (typed.empty() || error != std::errc() || end != typed.data() + typed.size()) return;
    TrySelectSlot(n - 1);
}

void Hotbar::Scroll(float value) {
    const int count = static_cast<int>(m_HotbarSlots.size());
    // A count of 0 would divide by zero in the wrap below, and a NaN would stay in the running sum
    // for good.
    if (count == 0 || !std::isfinite(value)) return;
    const float bound = m_ScrollThreeshold;
    // Small steps add up over frames: at a threshold of 0.3, a first step of 0.2 does nothing and
    // a second reaches the bound and moves one slot.
    m_CurScrollValue = std::clamp(m_CurScrollValue + value, -bound, bound);
    const bool up = value >= 0.f;
    if (up ? m_CurScrollValue < bound : m_CurScrollValue > -bound) return;
    // Starting again from zero makes the next slot cost a full threshold.
    m_CurScrollValue = 0.f;
    // Counted from the last slot scrolled to, not from one tapped or typed.
    m_LastIndex = ((m_LastIndex + (up ? 1 : -1)) % count + count) % count;
    // The index has wrapped at both ends: with 6 slots, up from 5 gives 0 and down from 0 gives 5.
    // The extra count in the sum is needed because -1 % 6 is -1 in C++.
    TrySelectSlot(m_LastIndex);
}

} // namespace ew::game
