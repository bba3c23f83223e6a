#pragma once
// One storage place for one item instance with its stack: an inventory or hotbar cell, an
// equipment place, a cell of a box, a station's fuel, input or output. Every change of the content,
// its stack or its properties is announced through Updated, which is how slots redraw and how shared
// containers send their changes to the other players.
#include "engine/core/Object.h"
#include "game/core/Message.h"
#include "game/items/ItemData.h"

#include <memory>
#include <span>
#include <vector>

namespace ew::game {

class SavableItem;
class Slot;

class ItemHolder {
public:
    // Sent with the holder whenever its content, the content's stack or its properties change.
    Message<ItemHolder&> Updated;

    ItemHolder();
    ~ItemHolder();
    // Slots, containers and stations keep references to it.
    ItemHolder(const ItemHolder&) = delete;
    ItemHolder& operator=(const ItemHolder&) = delete;

    const std::shared_ptr<SavableItem>& CurrentItem() const { return m_CurrentItem; }
    bool HasItem() const { return m_CurrentItem != nullptr; }

    // The position in the owner's list; -1 until set.
    int Index() const { return m_Index; }
    void SetIndex(int index) { m_Index = index; }

    // The slot showing this holder, and how to make it redraw (used by SetItemRPC).
    const Ref<Slot>& GetSlot() const { return m_Slot; }
    void SetSlot(Ref<Slot> slot, Callback<> redraw = {});

    // Puts up to `amount` items of that definition here; `added` tells how many. False (and nothing
    // changes) when the holder holds another kind of item, or when nothing could be added.
    bool TryAddItem(const std::shared_ptr<const ItemData>& itemData, int amount, int& added,
                    const ItemProperty::PropertyValueList* customPropertyValues = nullptr);
    // How many items of that definition TryAddItem would take here.
    int RoomFor(const ItemData& itemData) const;

    // Replaces the content (or empties the holder with none) and sends Updated.
    void SetItem(std::shared_ptr<SavableItem> item);
    // Replaces the content without Updated, redrawing the slot instead: for changes that came from
    // another player, so they are not sent back out.
    void SetItemRPC(std::shared_ptr<SavableItem> item);

    // Takes up to `amount` items away; `removed` tells how many.
    void RemoveFromStack(int amount, int& removed);

private:
    void Replace(std::shared_ptr<SavableItem> item);
    void Listen();
    void StopListening();

    std::shared_ptr<SavableItem> m_CurrentItem;
    int m_Index = -1;
    Ref<Slot> m_Slot;
    Callback<> m_RedrawSlot;

    // Guards the listeners: the held instance may outlive this holder (a dragged item).
    std::shared_ptr<char> m_Life = std::make_shared<char>();
    Callback<> m_OnStackChanged;
    Callback<ItemProperty::Value&> m_OnPropertyChanged;
};

using ItemHolderList = std::vector<std::shared_ptr<ItemHolder>>;
using ItemHolderSpan = std::span<const std::shared_ptr<ItemHolder>>;

} // namespace ew::game
