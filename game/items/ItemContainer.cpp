/*
 * Matches slot objects to a list of item holders and then works on the items through those slots.
 * Setup comes first: it collects the slots already under the parent, makes more if needed, links
 * slot i to holder i and subscribes to the slot events, which are passed on as the container's
 * own. Until it has run, m_Slots is empty, so adds fail and counts are zero. Adding and removing
 * walk m_Slots in order and change the holders behind them, which other objects may share. Setup
 * may run again with another list; it reuses the slots it has.
 */
#include "game/items/ItemContainer.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/Window.h"
#include "game/items/CollectionUtils.h"
#include "game/items/InventoryController.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"

namespace ew::game {

bool ItemContainer::IsOpen() const {
    if (!m_SetUp) return false;
    if (!m_Window) return true;
    return m_Window->IsOpen();
}

void ItemContainer::GatherSlots() {
    // Scanned once only. Setup appends the slots it makes to m_AllSlots itself, so a second scan
    // would list those twice.
    m_Gathered = true;
    SceneObject* parent = m_SlotsParent.Get();
    if (!parent) return;
    // Direct children only: a slot's own parts are never slots of the container.
    for (auto& child : parent->Children())
        if (Slot* slot = child->GetComponent<Slot>()) m_AllSlots.emplace_back(slot);
}

void ItemContainer::Setup(const std::shared_ptr<ItemHolder>& holder) { Setup(ItemHolderList{holder}); }

void ItemContainer::Setup(const ItemHolderList& holders) {
    // The template is required even when enough slots already exist. Returning here leaves the
    // earlier holders and links untouched.
    if (!m_SlotTemplate.build) {
        GetLog().Error("You tried to create slots for this container, but the slot template is null / not assigned in the inspector!");
        return;
    }
    SceneObject* parent = m_SlotsParent.Get();
    if (!parent) return;
    if (!m_Gathered) GatherSlots();
    // Slots destroyed since the last Setup leave empty references, which the loops below would
    // dereference.
    std::erase_if(m_AllSlots, [](const Ref<Slot>& s) { return !s; });

    m_ItemHolders = holders;
    // Unsubscribes every slot, including those about to be switched off; otherwise a repeated
    // Setup would relay each event twice.
    for (auto& slot : m_AllSlots) StopListening(*slot);

    // Only the shortfall is made: 24 holders over 20 existing slots make 4 new ones.
    while (m_AllSlots.size() < holders.size()) {
        SceneObject* made = GetApp().Instantiate(m_SlotTemplate, Vector3(0.f), Quaternion(1.f, 0.f, 0.f, 0.f),
                                                 &parent->GetTransform());
        Slot* slot = made ? made->GetComponent<Slot>() : nullptr;
        if (!slot) {
            GetLog().Error("The slot template of the container '{}' makes no slot.", _Name);
            if (made) GetApp().Destroy(*made);
            // Without the break the loop would never end, as the list no longer grows. Holders
            // beyond the last slot then stay unshown.
            break;
        }
        EnsureRectNode(*made).SetAnchoredPosition(Vector2(0.f));
        EnsureRectNode(*made).SetScale(1.f);
        // Only slots made here get the container's requirements; those found under the parent keep
        // their own.
        slot->m_RequiredCategories = m_RequiredCategories;
        slot->m_RequiredProperties = m_RequiredProperties;
        m_AllSlots.emplace_back(slot);
    }
    m_Slots.clear();
    for (size_t i = 0; i < m_AllSlots.size(); ++i) {
        Slot& slot = *m_AllSlots[i];
        // With 10 slots and 6 holders, slots 0 to 5 are used, while 6 to 9 are deactivated but
        // kept for a later, longer list.
        const bool used = i < holders.size();
        slot.GetObject().SetActive(used);
        if (!used) continue;
        m_Slots.push_back(m_AllSlots[i]);
        slot.SetParent(this);
        slot.LinkWithHolder(holders[i]);
        Listen(slot);
    }
    m_SetUp = true;
}

void ItemContainer::Listen(Slot& slot) {
    slot.Refreshed.AddListener(Callback<Slot&>(*this, &ItemContainer::On_SlotRefreshed));
    slot.PointerDown.Add(Callback<PointerEventData&, Slot&>(*this, &ItemContainer::On_SlotPointerDown));
    slot.PointerUp.Add(Callback<PointerEventData&, Slot&>(*this, &ItemContainer::On_SlotPointerUp));
    slot.E_Select.Add(Callback<BaseEventData&, Slot&>(*this, &ItemContainer::On_SlotSelect));
    slot.BeginDrag.Add(Callback<PointerEventData&, Slot&>(*this, &ItemContainer::On_SlotBeginDrag));
    slot.Drag.Add(Callback<PointerEventData&, Slot&>(*this, &ItemContainer::On_SlotDrag));
    slot.EndDrag.Add(Callback<PointerEventData&, Slot&>(*this, &ItemContainer::On_SlotEndDrag));
}

// Must mirror Listen: an event subscribed there but missing here would pile up with each Setup.
// Each loop repeats until nothing is removed, so duplicate subscriptions go too.
void ItemContainer::StopListening(Slot& slot) {
    while (slot.Refreshed.RemoveListener(Callback<Slot&>(*this, &ItemContainer::On_SlotRefreshed))) {}
    while (slot.PointerDown.Remove(Callback<PointerEventData&, Slot&>(*this, &ItemContainer::On_SlotPointerDown))) {}
    while (slot.PointerUp.Remove(Callback<PointerEventData&, Slot&>(*this, &ItemContainer::On_SlotPointerUp))) {}
    while (slot.E_Select.Remove(Callback<BaseEventData&, Slot&>(*this, &ItemContainer::On_SlotSelect))) {}
    while (slot.BeginDrag.Remove(Callback<PointerEventData&, Slot&>(*this, &ItemContainer::On_SlotBeginDrag))) {}
    while (slot.Drag.Remove(Callback<PointerEventData&, Slot&>(*this, &ItemContainer::On_SlotDrag))) {}
    while (slot.EndDrag.Remove(Callback<PointerEventData&, Slot&>(*this, &ItemContainer::On_SlotEndDrag))) {}
}

void ItemContainer::On_SlotRefreshed(Slot& slot) { Slot_Refreshed.Send(slot); }
void ItemContainer::On_SlotPointerDown(PointerEventData& e, Slot& slot) { Slot_PointerDown.Invoke(e, slot); }
void ItemContainer::On_SlotPointerUp(PointerEventData& e, Slot& slot) { Slot_PointerUp.Invoke(e, slot); }
void ItemContainer::On_SlotSelect(BaseEventData& e, Slot& slot) { Slot_Select.Invoke(e, slot); }
// Drag events also carry the container, so a handler can tell which one the slot belongs to.
void ItemContainer::On_SlotBeginDrag(PointerEventData& e, Slot& slot) { Slot_BeginDrag.Invoke(e, slot, *this); }
void ItemContainer::On_SlotDrag(PointerEventData& e, Slot& slot) { Slot_Drag.Invoke(e, slot, *this); }
void ItemContainer::On_SlotEndDrag(PointerEventData& e, Slot& slot) { Slot_EndDrag.Invoke(e, slot, *this); }

ItemHolderList ItemContainer::SlotHolders() const {
    ItemHolderList holders;
    holders.reserve(m_Slots.size());
    for (auto& slot : m_Slots)
        if (slot && slot->ItemHolderPtr()) holders.push_back(slot->ItemHolderPtr());
    return holders;
}

// Looked up on each call; null when the scene has no inventory controller, which makes adding by
// name fail.
const ItemDatabase* ItemContainer::Database() const {
    auto* inventory = InventoryController::Find(GetScene());
    return inventory ? inventory->Database() : nullptr;
}

bool ItemContainer::TryAddItem(const std::shared_ptr<const ItemData>& itemData, int amount, int& added,
                               const ItemProperty::PropertyValueList* customPropertyValues) {
    added = 0;
    if (!itemData) return false;
    // A partial fit still returns true: if 4 of 10 fit, added is 4, and the caller must deal with
    // the other 6.
    CollectionUtils::AddItem(itemData, amount, SlotSpan(m_Slots), added, customPropertyValues);
    return added > 0;
}

bool ItemContainer::TryAddItem(const std::shared_ptr<const ItemData>& itemData, int amount) {
    int added = 0;
    return TryAddItem(itemData, amount, added);
}

bool ItemContainer::TryAddItem(std::string_view name, int amount, int& added) {
    added = 0;
    const ItemDatabase* database = Database();
    std::shared_ptr<const ItemData> itemData;
    if (!database || !database->FindItemByName(name, itemData)) return false;
    return TryAddItem(itemData, amount, added);
}

bool ItemContainer::TryAddItem(std::string_view name, int amount) {
    int added = 0;
    return TryAddItem(name, amount, added);
}

bool ItemContainer::TryAddItem(const SavableItem& item) {
    int added = 0;
    return TryAddItem(item, added);
}

bool ItemContainer::TryAddItem(const SavableItem& item, int& added) {
    added = 0;
    if (!item.ItemData()) return false;
    // The source item keeps its count, so a caller that is moving it must take `added` off itself,
    // as AddAllFrom does.
    return TryAddItem(item.ItemData(), item.CurrentInStack(), added, &item.CurrentPropertyValues());
}

bool ItemContainer::TryAddItem(const std::shared_ptr<const ItemData>& itemData, int amount, int slotId, int& added) {
    added = 0;
    // slotId indexes the active slots, so with 6 of them 0 to 5 are valid.
    if (!itemData || slotId < 0 || slotId >= static_cast<int>(m_Slots.size()) || !m_Slots[slotId]) return false;
    Slot& slot = *m_Slots[slotId];
    if (!slot.GetItemHolder()) return false;
    CollectionUtils::AddItem(itemData, amount, slot, added);
    return added > 0;
}

bool ItemContainer::TryRemoveItem(const SavableItem& item) {
    for (auto& slot : m_Slots) {
        // Compares addresses, so another item of the same name does not match, and neither does an
        // empty slot.
        if (!slot || slot->CurrentItem().get() != &item) continue;
        slot->GetItemHolder()->SetItem(nullptr);
        return true;
    }
    return false;
}

void ItemContainer::RemoveItems(std::string_view itemName, int amount) {
    int removed = 0;
    RemoveItems(itemName, amount, removed);
}

void ItemContainer::RemoveItems(std::string_view itemName, int amount, int& removed) {
    CollectionUtils::RemoveItems(itemName, amount, SlotSpan(m_Slots), removed);
}

void ItemContainer::AddAllFrom(ItemContainer& container) {
    // Adding a container to itself would shuffle its stacks among its own slots.
    if (&container == this) return;
    for (auto& slot : container.Slots()) {
        if (!slot || !slot->HasItem()) continue;
        const auto item = slot->CurrentItem();
        int added = 0;
        // A stack that finds no place does not end the loop, since a later item may still fit. If
        // 6 of a stack of 10 are placed, 4 remain in the other slot.
        if (!TryAddItem(*item, added)) continue;
        // Only what was placed leaves the other slot.
        int removed = 0;
        slot->GetItemHolder()->RemoveFromStack(added, removed);
    }
}

// Sums stack sizes, not slots: stacks of 5 and 3 give 8.
int ItemContainer::GetItemCount(int itemID) const {
    int count = 0;
    for (auto& slot : m_Slots)
        if (slot && slot->HasItem() && slot->CurrentItem()->Id() == itemID) count += slot->CurrentItem()->CurrentInStack();
    return count;
}

int ItemContainer::GetItemCount(std::string_view itemName) const {
    int count = 0;
    for (auto& slot : m_Slots)
        if (slot && slot->HasItem() && slot->CurrentItem()->Name() == itemName)
            count += slot->CurrentItem()->CurrentInStack();
    return count;
}

void ItemContainer::OnDestroy() {
    // Goes through the holders rather than the slots, which may already be gone. Holders are
    // shared, so they and their items can outlive the container.
    for (auto& holder : m_ItemHolders)
        if (holder && holder->HasItem()) holder->CurrentItem()->RemoveListeners();
}

} // namespace ew::game
