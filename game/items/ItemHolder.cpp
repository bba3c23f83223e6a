/*
 * Keeps one item instance in a holder and forwards that item's own change messages as the holder's
 * Updated. Content changes go through Replace or TryAddItem, which attach the two listeners to the
 * new item. SetItem then sends Updated, while SetItemRPC runs the slot's redraw callback instead.
 * TryAddItem and RemoveFromStack work on the count and report how much of the request was really
 * carried out.
 */
#include "game/items/ItemHolder.h"

#include "game/items/SavableItem.h"

#include <algorithm>
#include <cstdint>

namespace ew::game {

// Both callbacks are built once and kept, because StopListening has to pass the listeners that
// Listen added. They are tied to m_Life, since the item is shared and may still send messages
// after the holder is gone.
ItemHolder::ItemHolder() {
    m_OnStackChanged = Callback<>(m_Life, [this] { Updated.Send(*this); });
    m_OnPropertyChanged = Callback<ItemProperty::Value&>(m_Life, [this](ItemProperty::Value&) { Updated.Send(*this); });
}

ItemHolder::~ItemHolder() { StopListening(); }

void ItemHolder::SetSlot(Ref<Slot> slot, Callback<> redraw) {
    m_Slot = std::move(slot);
    m_RedrawSlot = std::move(redraw);
}

bool ItemHolder::TryAddItem(const std::shared_ptr<const ItemData>& itemData, int amount, int& added,
                            const ItemProperty::PropertyValueList* customPropertyValues) {
    added = 0;
    // Callers always offer at least one; anything else (a broken record, say) adds nothing.
    if (!itemData || amount < 1) return false;
    if (m_CurrentItem && m_CurrentItem->Id() != itemData->m_Id) return false;
    if (!m_CurrentItem) {
        auto item = std::make_shared<SavableItem>(itemData, 1, customPropertyValues);
        // The new stack is emptied first so that the sum below counts just the offered amount.
        // This happens before Listen, so the passing zero is not announced.
        item->SetCurrentInStack(0);
        m_CurrentItem = std::move(item);
        Listen();
    }
    const int current = m_CurrentItem->CurrentInStack();
    // 64-bit, so a huge amount cannot overflow; never below the current count, so a stack that is
    // somehow over its size loses nothing.
    const std::int64_t wanted = std::min<std::int64_t>(std::int64_t{current} + amount, itemData->m_StackSize);
    const int count = static_cast<int>(std::max<std::int64_t>(wanted, current));
    m_CurrentItem->SetCurrentInStack(count);
    // With a stack size of 20, 18 held and 5 offered, count becomes 20 and added is 2.
    added = count - current;
    Updated.Send(*this);
    return added > 0;
}

int ItemHolder::RoomFor(const ItemData& itemData) const {
    if (!m_CurrentItem) return std::max(0, itemData.m_StackSize);
    if (m_CurrentItem->Id() != itemData.m_Id) return 0;
    return std::max(0, itemData.m_StackSize - m_CurrentItem->CurrentInStack());
}

void ItemHolder::SetItem(std::shared_ptr<SavableItem> item) {
    Replace(std::move(item));
    Updated.Send(*this);
}

void ItemHolder::SetItemRPC(std::shared_ptr<SavableItem> item) {
    Replace(std::move(item));
    if (m_RedrawSlot && m_RedrawSlot.IsAlive()) {
        // The copy keeps the callback alive during the call, even if the redraw leads to SetSlot
        // and replaces the member.
        Callback<> redraw = m_RedrawSlot;
        redraw.InvokeUnchecked();
    }
}

void ItemHolder::RemoveFromStack(int amount, int& removed) {
    removed = 0;
    // A negative amount would add items.
    if (!m_CurrentItem || amount < 0) return;
    const int current = m_CurrentItem->CurrentInStack();
    if (amount < current) {
        const int count = std::max(0, current - amount);
        m_CurrentItem->SetCurrentInStack(count);
        removed = current - count;
        Updated.Send(*this);
        return;
    }
    // The request covers the whole stack: asking for 8 of 5 reports 5 and empties the holder.
    removed = current;
    SetItem(nullptr);
}

// The old item must be released before the pointer changes, because StopListening works on
// m_CurrentItem. Passing the same item again is fine: its listeners are removed and added once.
void ItemHolder::Replace(std::shared_ptr<SavableItem> item) {
    StopListening();
    m_CurrentItem = std::move(item);
    Listen();
}

void ItemHolder::Listen() {
    if (!m_CurrentItem) return;
    m_CurrentItem->PropertyChanged.AddListener(m_OnPropertyChanged);
    m_CurrentItem->StackChanged.AddListener(m_OnStackChanged);
}

void ItemHolder::StopListening() {
    if (!m_CurrentItem) return;
    m_CurrentItem->PropertyChanged.RemoveListener(m_OnPropertyChanged);
    m_CurrentItem->StackChanged.RemoveListener(m_OnStackChanged);
}

} // namespace ew::game
