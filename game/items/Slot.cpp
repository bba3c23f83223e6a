/*
 * Shows one holder's item in a cell and passes the cell's pointer and selection events on to
 * listeners. LinkWithHolder ties the slot to a holder, and from then on each update the holder
 * sends ends in Refresh, which reads the item afresh and redraws icon, stack text and durability
 * bar. The link runs both ways, as the holder also refers back to the slot, so Unlink undoes both
 * sides before another holder is taken and on destruction.
 */
#include "game/items/Slot.h"

#include "engine/core/App.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/Text.h"
#include "game/frontend/DurabilityBar.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"

#include <algorithm>
#include <fmt/format.h>

namespace ew::game {

namespace {
void ShowPart(Graphic* part, bool shown) {
    if (part) part->GetObject().SetActive(shown);
}

// Treats the scale as uniform, since the start value is taken from x alone. From 1.0 to 1.2 over
// 0.5 s, the scale is 1.04 once 0.1 s has elapsed. The node and the clock are held by reference
// across frames, so both must outlive the routine.
Routine C_Scale(RectNode& node, float target, float duration, const Clock& clock) {
    const float from = node.Scale().x;
    float elapsed = 0.f;
    while (elapsed < duration) {
        co_await NextFrame{};
        elapsed += clock.DeltaTime();
        // The last frame usually overshoots the duration, and the unclamped interpolation would
        // then run past the target; the cap stops it at 1.
        node.SetScale(LerpUnclamped(from, target, std::min(1.f, elapsed / duration)));
    }
    node.SetScale(target);
}
} // namespace

Slot::~Slot() { Unlink(); }

void Slot::SetParent(ItemContainer* container) { m_Parent = Ref<ItemContainer>(container); }

void Slot::Unlink() {
    if (!m_Holder) return;
    m_Holder->Updated.RemoveListener(Callback<ItemHolder&>(*this, &Slot::OnHolderUpdated));
    // Another slot may have been set on the holder since, and its link must not be cleared from
    // here.
    if (m_Holder->GetSlot() == this) m_Holder->SetSlot({});
}

// The redraw comes before the null check, so linking to no holder still clears the cell.
void Slot::LinkWithHolder(std::shared_ptr<ItemHolder> holder) {
    Unlink();
    m_Holder = std::move(holder);
    Refresh();
    if (!m_Holder) return;
    m_Holder->Updated.AddListener(Callback<ItemHolder&>(*this, &Slot::OnHolderUpdated));
    m_Holder->SetSlot(Ref<Slot>(this), Callback<>(*this, &Slot::Refresh));
}

void Slot::OnHolderUpdated(ItemHolder&) { Refresh(); }

// Every required property must be present, but one matching category is enough; an empty list
// demands nothing.
bool Slot::AllowsItem(const SavableItem& item) const {
    for (const auto& property : m_RequiredProperties)
        if (!item.HasProperty(property)) return false;
    if (m_RequiredCategories.empty()) return true;
    const auto& data = item.ItemData();
    if (!data) return false;
    return std::find(m_RequiredCategories.begin(), m_RequiredCategories.end(), data->m_Category) !=
           m_RequiredCategories.end();
}

void Slot::Refresh() {
    const auto item = CurrentItem();
    Image* icon = m_ItemIcon.Get();
    ShowPart(icon, item != nullptr);
    if (icon && item && item->ItemData()) icon->SetSprite(item->ItemData()->m_Icon);

    Text* stack = m_StackDisplayer.Get();
    // A single item shows no count; a stack of 5 shows "x5".
    const bool showStack = item && item->CurrentInStack() > 1;
    ShowPart(stack, showStack);
    if (stack && showStack) stack->SetText(fmt::format("x{}", item->CurrentInStack()));

    std::shared_ptr<ItemProperty::Value> durability;
    // Initialized is tested first because queries on an item not yet bound to its definition are
    // logged. The value is only usable when showBar is true.
    const bool showBar = item && item->Initialized() && item->FindPropertyValue("Durability", durability);
    if (DurabilityBar* bar = m_DurabilityBar.Get()) {
        bar->SetActive(showBar);
        if (showBar) bar->SetFillAmount(durability->Float().Ratio());
    }

    // Sent last, so listeners find the cell already redrawn; it is sent for an emptied cell too.
    Refreshed.Send(*this);
}

void Slot::SetScale(float localScale, float duration) {
    // Two routines must not write the same scale. A new animation continues from wherever the
    // stopped one had got to.
    StopRoutine(m_ScaleRoutine);
    RectNode& node = EnsureRectNode(GetObject());
    if (duration <= 0.f || !IsActiveAndEnabled()) {
        node.SetScale(localScale);
        return;
    }
    m_ScaleRoutine = StartRoutine(C_Scale(node, localScale, duration, Time()));
}

// Built from forItem rather than from the linked holder, so the icon and count shown are those of
// the item passed in.
SceneObject* Slot::GetDragTemplate(const SavableItem& forItem, float alpha, SceneObject& parent) const {
    SceneObject& picture = GetScene().CreateObject(GetObject().Name() + " (dragged)", &parent);
    RectNode& node = EnsureRectNode(picture);
    node.SetSize(EnsureRectNode(GetObject()).Size());
    auto& group = picture.AddComponent<OpacityGroup>();
    group.SetAlpha(alpha);
    // The picture would otherwise catch the pointer itself and hide the cell beneath it from a
    // drop.
    group.SetBlocksRaycasts(false);
    group.SetInteractable(false);
    auto& image = picture.AddComponent<Image>();
    image.SetRaycastTarget(false);
    if (forItem.ItemData()) image.SetSprite(forItem.ItemData()->m_Icon);
    if (forItem.CurrentInStack() > 1) {
        SceneObject& label = GetScene().CreateObject("Stack", &picture);
        EnsureRectNode(label).Stretch();
        auto& text = label.AddComponent<Text>();
        text.SetRaycastTarget(false);
        text.SetText(fmt::format("x{}", forItem.CurrentInStack()));
    }
    return &picture;
}

void Slot::OnPointerDown(PointerEventData& e) {
    // The base class runs first, so listeners see the control's own press state already up to
    // date.
    Selectable::OnPointerDown(e);
    PointerDown.Invoke(e, *this);
}

void Slot::OnPointerUp(PointerEventData& e) {
    Selectable::OnPointerUp(e);
    PointerUp.Invoke(e, *this);
}

void Slot::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    E_Select.Invoke(e, *this);
}

void Slot::OnDeselect(BaseEventData& e) {
    Selectable::OnDeselect(e);
    E_Deselect.Invoke(e, *this);
}

void Slot::OnBeginDrag(PointerEventData& e) { BeginDrag.Invoke(e, *this); }
void Slot::OnDrag(PointerEventData& e) { Drag.Invoke(e, *this); }
void Slot::OnEndDrag(PointerEventData& e) { EndDrag.Invoke(e, *this); }

} // namespace ew::game
