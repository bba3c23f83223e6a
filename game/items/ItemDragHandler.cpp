/*
 * Moves items between slots by dragging, and by shift-click. Start subscribes to the slot events
 * of every container, and one drag at a time then runs from begin through drag to end. Beginning a
 * drag takes a whole stack, or half of one, out of its slot and into m_DraggedItem, so each way of
 * ending it has to find that item a place. If the inventory or the origin container closes
 * meanwhile, the drag is cancelled and the item is returned or dropped.
 */
#include "game/items/ItemDragHandler.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/UiService.h"
#include "game/core/GUIController.h"
#include "game/items/CollectionUtils.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"

namespace ew::game {

namespace {
// The canvas at the root of the slot's interface tree: the dragged picture is drawn above it all.
SceneObject* RootCanvasOf(const Slot& slot) {
    // Keeps overwriting the result on the way up, so the topmost root canvas wins. The result is
    // null when there is none.
    SceneObject* root = nullptr;
    for (SceneObject* o = &slot.GetObject(); o; o = o->Parent())
        if (auto* canvas = o->GetComponent<Canvas>(); canvas && canvas->IsRoot()) root = o;
    return root;
}
} // namespace

ItemDragHandler* ItemDragHandler::Find(const Scene& scene) { return scene.FindFirstComponent<ItemDragHandler>(true); }

InventoryController* ItemDragHandler::Inventory() const { return InventoryController::Find(GetScene()); }

void ItemDragHandler::Start() {
    if (InventoryController* inventory = Inventory())
        inventory->State.AddChangeListener(Callback<>(*this, [this] { CancelIfHidden(); }));
    GUIController* gui = GetScene().FindFirstComponent<GUIController>(true);
    if (!gui) return;
    // Only the containers listed at this moment are subscribed to; their slots are the ones that
    // can start a drag or be shift-clicked.
    m_AllCollections = gui->Containers();
    for (auto& ref : m_AllCollections) {
        ItemContainer* container = ref.Get();
        if (!container) continue;
        container->Slot_PointerUp.Add(Callback<PointerEventData&, Slot&>(*this, &ItemDragHandler::On_Slot_PointerUp));
        container->Slot_BeginDrag.Add(
            Callback<PointerEventData&, Slot&, ItemContainer&>(*this, &ItemDragHandler::On_Slot_BeginDrag));
        container->Slot_Drag.Add(Callback<PointerEventData&, Slot&, ItemContainer&>(*this, &ItemDragHandler::On_Slot_Drag));
        container->Slot_EndDrag.Add(
            Callback<PointerEventData&, Slot&, ItemContainer&>(*this, &ItemDragHandler::On_Slot_EndDrag));
    }
}

// The state listener ends the drag at once when the inventory closes (before a death empties it);
// a station window that closes while the inventory stays open may be told after this handler, so
// the frame and the drag events look again.
void ItemDragHandler::Update() { CancelIfHidden(); }

void ItemDragHandler::OnDestroy() {
    if (SceneObject* picture = m_DraggedItemRT.Get()) GetApp().Destroy(*picture);
}

void ItemDragHandler::On_Slot_PointerUp(PointerEventData& data, Slot& slot) {
    // A press and release on the slot, not the end of a drag: shift is also the split key, and a
    // shift-drag splits the stack.
    if (data.button != PointerButton::Left || data.dragging || !GetInput(GetApp()).GetKey(Key::LeftShift)) return;
    SceneObject* over = data.pointerCurrentRaycast.Get();
    // The ray may hit a child object of the slot, so the slot is looked for among the parents.
    // Releasing over another slot does nothing.
    if (!over || over->GetComponentInParent<Slot>() != &slot) return;
    if (!slot.HasItem() || !slot.Parent()) return;
    GUIController* gui = GetScene().FindFirstComponent<GUIController>(true);
    if (!gui) return;
    // Items leave the inventory for the loot container if it is open, otherwise for the hotbar.
    // From any other container they go to the inventory.
    ItemContainer* target = nullptr;
    if (slot.Parent()->Name() == "Inventory") {
        ItemContainer* loot = gui->FindContainer("Loot");
        target = loot && loot->IsOpen() ? loot : gui->FindContainer("Hotbar");
    } else {
        target = gui->FindContainer("Inventory");
    }
    if (!target || target == slot.Parent()) return;
    const auto item = slot.CurrentItem();
    int added = 0;
    if (!target->TryAddItem(*item, added)) return;
    // What did not fit stays in the pressed slot.
    int removed = 0;
    // Removes just the number that was added: if 6 of 10 fit, 4 remain.
    slot.GetItemHolder()->RemoveFromStack(added, removed);
}

// Starts a drag unless one is already running, the slot is empty, the inventory is closed or
// several touches are down.
void ItemDragHandler::On_Slot_BeginDrag(PointerEventData& data, Slot& slot, ItemContainer&) {
    if (m_Dragging || !slot.HasItem()) return;
    InventoryController* inventory = Inventory();
    if (!inventory || inventory->IsClosed()) return;
    if (GetUi(GetApp()).Events().TouchCount() > 1) return;

    const auto item = slot.CurrentItem();
    const int count = item->CurrentInStack();
    if (GetInput(GetApp()).GetKey(m_SplitKey) && count > 1 && item->ItemData()) {
        // Rounds down, so the slot keeps the larger part: a stack of 7 leaves 4 and drags 3. A
        // single item is never split.
        const int half = count / 2;
        item->SetCurrentInStack(count - half);
        m_DraggedItem = std::make_shared<SavableItem>(item->ItemData(), half, &item->CurrentPropertyValues());
    } else {
        // The local item keeps the stack alive while the slot is emptied. Later steps read an
        // occupied initial slot as the sign that part of the stack stayed behind.
        slot.GetItemHolder()->SetItem(nullptr);
        m_DraggedItem = item;
    }
    // The drag counts as started before any picture exists. Without a root canvas it goes on
    // unseen, so later steps must accept a missing picture.
    m_Dragging = true;
    m_InitialSlot = Ref<Slot>(slot);
    m_PointerId = data.pointerId;

    SceneObject* canvas = RootCanvasOf(slot);
    if (!canvas) return;
    SceneObject* picture = slot.GetDragTemplate(*m_DraggedItem, m_DraggedItemAlpha, *canvas);
    m_DraggedItemRT = Ref<SceneObject>(picture);
    RectNode& node = EnsureRectNode(*picture);
    node.SetScale(m_DraggedItemScale);
    const Vector2 slotCenter = EnsureRectNode(slot.GetObject()).ScreenCenter();
    node.SetPivotScreenPosition(slotCenter);
    // Keeps the picture from jumping to the pointer. With the slot centre at (200, 100) and the
    // pointer at (190, 95) the offset is (10, 5), so a pointer at (300, 300) puts the picture at
    // (310, 305).
    m_DragOffset = slotCenter - data.position;
}

// Filters out events from a second pointer, or from a slot where this drag did not begin.
bool ItemDragHandler::IsThisDrag(const PointerEventData& data, const Slot& slot) const {
    return m_Dragging && data.pointerId == m_PointerId && m_InitialSlot.Get() == &slot;
}

void ItemDragHandler::On_Slot_Drag(PointerEventData& data, Slot& slot, ItemContainer&) {
    if (!IsThisDrag(data, slot) || CancelIfHidden()) return;
    if (SceneObject* picture = m_DraggedItemRT.Get()) EnsureRectNode(*picture).SetPivotScreenPosition(data.position + m_DragOffset);
}

Slot* ItemDragHandler::SlotUnder(Vector2 screen) const {
    SceneObject* hit = GetUi(GetApp()).Events().Raycast(screen);
    return hit ? hit->GetComponentInParent<Slot>() : nullptr;
}

// Decides where the item goes, and the order of the cases matters: no slot, refused, empty,
// stackable, then swap. The target must accept the item before anything else is tried, and must be
// known to hold one before its contents are read.
void ItemDragHandler::On_Slot_EndDrag(PointerEventData& data, Slot& initialSlot, ItemContainer&) {
    if (!IsThisDrag(data, initialSlot) || CancelIfHidden()) return;
    Slot* target = SlotUnder(data.position);
    if (!target) {
        // Listeners hear of this before the drop is attempted, so the event does not say that it
        // succeeded.
        PlayerDroppedItem.Invoke(m_DraggedItem, initialSlot);
        InventoryController* inventory = Inventory();
        const bool dropped = inventory && inventory->Try_DropItem(m_DraggedItem, nullptr);
        if (!dropped && initialSlot.Parent()) initialSlot.Parent()->TryAddItem(*m_DraggedItem);
    } else if (!target->AllowsItem(*m_DraggedItem)) {
        PutItemBack(initialSlot);
        initialSlot.Refresh();
    } else if (!target->HasItem()) {
        if (ItemHolder* holder = target->GetItemHolder()) holder->SetItem(m_DraggedItem);
        else GetLog().Error("You tried to drop an item over a Slot which is not linked with any holder.");
        initialSlot.Refresh();
    } else if (const auto there = target->CurrentItem(); there->Id() == m_DraggedItem->Id() && there->ItemData() &&
                                                         there->ItemData()->m_StackSize >= 2 &&
                                                         there->CurrentInStack() < there->ItemData()->m_StackSize) {
        StackOnto(*target, initialSlot);
        initialSlot.Refresh();
    } else {
        // Reached with a different item, or with the same one when the target stack is full or
        // cannot stack.
        SwapWith(*target, initialSlot);
        initialSlot.Refresh();
    }
    // Must come after the cases above, which all still read m_DraggedItem.
    EndDrag();
}

// Clears the drag state without placing the item, so callers must have placed it or hold their own
// reference. The pointer id may stay, since IsThisDrag checks m_Dragging first.
void ItemDragHandler::EndDrag() {
    if (SceneObject* picture = m_DraggedItemRT.Get()) {
        picture->SetActive(false);
        GetApp().Destroy(*picture);
    }
    m_DraggedItemRT.Reset();
    m_DraggedItem.reset();
    m_InitialSlot.Reset();
    m_Dragging = false;
}

// Returns true only when it has just cancelled a drag, which tells the event handlers to stop. The
// drag survives only while the inventory is open and the initial slot still exists in an open
// container.
bool ItemDragHandler::CancelIfHidden() {
    if (!m_Dragging) return false;
    const InventoryController* inventory = Inventory();
    const Slot* initial = m_InitialSlot.Get();
    const ItemContainer* origin = initial ? initial->Parent() : nullptr;
    if (inventory && !inventory->IsClosed() && origin && origin->IsOpen()) return false;
    CancelDrag();
    return true;
}

void ItemDragHandler::CancelDrag() {
    const auto item = m_DraggedItem;
    Slot* initial = m_InitialSlot.Get();
    // The item and slot are copied first because this resets both. Ending the drag before the item
    // is placed means that a CancelIfHidden triggered by the calls below finds no drag and
    // returns.
    EndDrag();
    if (!item) return;
    ItemHolder* holder = initial ? initial->GetItemHolder() : nullptr;
    if (holder && !holder->HasItem()) {
        holder->SetItem(item);
        return;
    }
    int added = 0;
    // The initial slot is occupied, as after a split, or has no holder, so its container finds
    // room. If 1 of 3 fits, the remaining 2 are dropped into the world.
    if (initial && initial->Parent()) initial->Parent()->TryAddItem(*item, added);
    const int rest = item->CurrentInStack() - added;
    if (rest <= 0) return;
    item->SetCurrentInStack(rest);
    InventoryController* inventory = Inventory();
    if (!inventory || !inventory->Try_DropItem(item, nullptr))
        GetLog().Warning("{} x{} was being dragged when its window closed and found no place to go.", item->Name(), rest);
}

// An occupied initial slot is not overwritten: its container places the item instead. An empty one
// gets the very same item object back.
void ItemDragHandler::PutItemBack(Slot& initialSlot) {
    if (initialSlot.HasItem()) {
        if (initialSlot.Parent()) initialSlot.Parent()->TryAddItem(*m_DraggedItem);
    } else if (ItemHolder* holder = initialSlot.GetItemHolder()) {
        holder->SetItem(m_DraggedItem);
    }
}

// Fills the target and sends the rest back. With 18 of 20 in the target and 5 dragged, 2 are added
// and 3 return. Those go into the initial slot if it is empty, or are spread over the origin's
// slots if half the stack stayed there.
void ItemDragHandler::StackOnto(Slot& target, Slot& initialSlot) {
    const auto& dragged = *m_DraggedItem;
    int added = 0;
    target.GetItemHolder()->TryAddItem(dragged.ItemData(), dragged.CurrentInStack(), added,
                                       &dragged.CurrentPropertyValues());
    const int rest = dragged.CurrentInStack() - added;
    if (rest <= 0) return;
    if (initialSlot.HasItem()) {
        if (ItemContainer* origin = initialSlot.Parent()) {
            int placed = 0;
            CollectionUtils::AddItem(dragged.ItemData(), rest, SlotSpan(origin->Slots()), placed,
                                     &dragged.CurrentPropertyValues());
        }
    } else if (ItemHolder* holder = initialSlot.GetItemHolder()) {
        holder->SetItem(std::make_shared<SavableItem>(dragged.ItemData(), rest, &dragged.CurrentPropertyValues()));
    }
}

// EndDrag's caller has already checked that the target accepts the dragged item. This checks the
// other direction, and sends the dragged item back if the initial slot refuses what the target
// holds.
void ItemDragHandler::SwapWith(Slot& target, Slot& initialSlot) {
    const auto there = target.CurrentItem();
    if (!initialSlot.AllowsItem(*there)) {
        PutItemBack(initialSlot);
        return;
    }
    if (initialSlot.HasItem()) {
        // Half a stack cannot trade places with a whole item: it goes back where it came from.
        ItemContainer* origin = initialSlot.Parent();
        if (!origin) return;
        const auto& data = m_DraggedItem->ItemData();
        int added = 0;
        origin->TryAddItem(data, m_DraggedItem->CurrentInStack(), added);
        const int rest = m_DraggedItem->CurrentInStack() - added;
        if (rest > 0) origin->TryAddItem(data, rest, added);
        return;
    }
    // The displaced item was saved in there at the top, because this call replaces it in the
    // target.
    target.GetItemHolder()->SetItem(m_DraggedItem);
    if (ItemHolder* holder = initialSlot.GetItemHolder()) holder->SetItem(there);
}

} // namespace ew::game
