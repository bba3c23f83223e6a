#pragma once
// One on-screen cell showing one holder: the item's icon, its stack count and its durability. It
// reports presses, selection and dragging to its container, which forwards them.
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "game/core/Callback.h"
#include "game/items/ItemHolder.h"

#include <memory>
#include <string>
#include <vector>

namespace ew {
class Image;
class Text;
} // namespace ew

namespace ew::game {

class DurabilityBar;
class ItemContainer;
class SavableItem;

class Slot : public Selectable, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    using BaseAction = CallbackList<void(BaseEventData&, Slot&)>;
    using PointerAction = CallbackList<void(PointerEventData&, Slot&)>;

    // Parts of the cell, set where the slot template is authored.
    Ref<Image> m_ItemIcon;
    Ref<Text> m_StackDisplayer;
    Ref<DurabilityBar> m_DurabilityBar;
    // If not empty, the item's category must be one of these; the item must have every property.
    std::vector<std::string> m_RequiredCategories;
    std::vector<std::string> m_RequiredProperties;

    Message<Slot&> Refreshed; // after every redraw
    BaseAction E_Select;
    BaseAction E_Deselect;
    PointerAction PointerDown;
    PointerAction PointerUp;
    PointerAction BeginDrag;
    PointerAction Drag;
    PointerAction EndDrag;

    ~Slot() override;

    ItemHolder* GetItemHolder() const { return m_Holder.get(); }
    const std::shared_ptr<ItemHolder>& ItemHolderPtr() const { return m_Holder; }
    ItemContainer* Parent() const { return m_Parent.Get(); }
    void SetParent(ItemContainer* container);
    bool HasItem() const { return m_Holder && m_Holder->HasItem(); }
    std::shared_ptr<SavableItem> CurrentItem() const { return m_Holder ? m_Holder->CurrentItem() : nullptr; }

    // Stops listening to the previous holder, shows this one and redraws on its every update.
    void LinkWithHolder(std::shared_ptr<ItemHolder> holder);

    bool AllowsItem(const SavableItem& item) const;
    void Refresh();

    // Animates the slot's scale to `localScale` over `duration` seconds (at once for 0 or less).
    void SetScale(float localScale, float duration);

    // A copy of the slot's look for dragging, under `parent`, with the given opacity and taking no
    // pointer input. The caller owns (and destroys) it.
    SceneObject* GetDragTemplate(const SavableItem& forItem, float alpha, SceneObject& parent) const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

private:
    void OnHolderUpdated(ItemHolder& holder);
    void Unlink();

    std::shared_ptr<ItemHolder> m_Holder;
    Ref<ItemContainer> m_Parent;
    RoutineHandle m_ScaleRoutine;
};

} // namespace ew::game
