#pragma once
// Moves items between slots as the player drags them: whole stacks, or half of one with the split
// key held; onto an empty slot, onto a stack of the same item, swapping with another item, back
// where they came from when refused, or out into the world when released outside every slot.
// A tap on a slot with the left shift key held moves the item at once (quick move). A drag also ends
// when the window it started in closes (the player dying closes them all): the stack goes back to
// its slot, or to the first place free in that container, or into the world. One per scene.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Key.h"
#include "engine/math/MathTypes.h"
#include "engine/ui/EventSystem.h"
#include "game/core/Callback.h"

#include <memory>
#include <vector>

namespace ew {
class Scene;
}

namespace ew::game {

class InventoryController;
class ItemContainer;
class SavableItem;
class Slot;

class ItemDragHandler : public Component {
public:
    using DropAction = CallbackList<void(const std::shared_ptr<SavableItem>&, Slot&)>;

    // Told when an item is released outside every slot, before it is thrown into the world.
    DropAction PlayerDroppedItem;

    float m_DraggedItemScale = 0.85f;
    float m_DraggedItemAlpha = 0.75f;
    Key m_SplitKey = Key::LeftShift;

    bool Dragging() const { return m_Dragging; }
    const std::shared_ptr<SavableItem>& DraggedItem() const { return m_DraggedItem; }
    SceneObject* DraggedPicture() const { return m_DraggedItemRT.Get(); }

    // The scene's drag handler, or none.
    static ItemDragHandler* Find(const Scene& scene);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void On_Slot_PointerUp(PointerEventData& data, Slot& slot);
    void On_Slot_BeginDrag(PointerEventData& data, Slot& slot, ItemContainer& container);
    void On_Slot_Drag(PointerEventData& data, Slot& slot, ItemContainer& container);
    void On_Slot_EndDrag(PointerEventData& data, Slot& initialSlot, ItemContainer& container);

    void PutItemBack(Slot& initialSlot);
    void StackOnto(Slot& target, Slot& initialSlot);
    void SwapWith(Slot& target, Slot& initialSlot);
    Slot* SlotUnder(Vector2 screen) const;
    void EndDrag();
    // Ends the drag without a target: the stack goes back where it came from.
    void CancelDrag();
    // Ends the drag when the container it started in is no longer shown; true when it did.
    bool CancelIfHidden();
    bool IsThisDrag(const PointerEventData& data, const Slot& slot) const;
    InventoryController* Inventory() const;

    std::vector<Ref<ItemContainer>> m_AllCollections;
    bool m_Dragging = false;
    std::shared_ptr<SavableItem> m_DraggedItem;
    Ref<Slot> m_InitialSlot;
    int m_PointerId = 0;
    Ref<SceneObject> m_DraggedItemRT;
    Vector2 m_DragOffset{0.f};
};

} // namespace ew::game
