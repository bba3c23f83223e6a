/*
 * Events set the pressed, selected and hovered flags, and ApplyTint turns them into one colour on
 * the target graphic. Code that changes a flag or the colours must call ApplyTint afterwards,
 * since the tint is not polled. Selection makes a round trip: Select asks the event system, and
 * the flag changes only in OnSelect and OnDeselect. Button and Toggle add a click action that runs
 * only while the widget is active and interactable.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiService.h"

namespace ew {

void Selectable::Awake() {
    // A graphic assigned earlier is kept; otherwise the one on this object is used.
    if (!m_TargetGraphic) m_TargetGraphic = Ref<Graphic>(GetComponent<Graphic>());
    ApplyTint();
}

// Its state may have changed while it was off (a window closed and opened again).
void Selectable::OnEnable() { ApplyTint(); }

void Selectable::OnDisable() {
    // Cleared so that the widget does not look pressed or hovered when it is enabled again.
    m_Pressed = false;
    m_Hovered = false;
    // A disabled widget cannot stay the selected element.
    if (auto* ui = GetApp().Service<UiService>(); ui && ui->Events().SelectedObject() == &GetObject())
        ui->Events().ClearSelection();
    ApplyTint();
}

void Selectable::SetInteractable(bool interactable) {
    m_Interactable = interactable;
    if (!interactable) m_Pressed = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const { return m_Interactable && OpacityGroup::AllowsInteraction(GetObject()); }

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // The old graphic goes back to white, or it would keep the tint of the last state.
    if (Graphic* old = m_TargetGraphic.Get()) old->SetTint(Color::white);
    m_TargetGraphic = Ref<Graphic>(graphic);
    ApplyTint();
}

void Selectable::SetColors(const ColorBlock& colors) {
    m_Colors = colors;
    ApplyTint();
}

// The first match wins: a selected widget under the pointer shows Selected, and a pressed one that
// loses interaction shows Disabled.
Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (m_Pressed) return State::Pressed;
    if (m_Selected) return State::Selected;
    if (m_Hovered) return State::Highlighted;
    return State::Normal;
}

Color Selectable::CurrentTint() const {
    Color c;
    switch (CurrentState()) {
    case State::Normal: c = m_Colors.normalColor; break;
    case State::Highlighted: c = m_Colors.highlightedColor; break;
    case State::Pressed: c = m_Colors.pressedColor; break;
    case State::Selected: c = m_Colors.selectedColor; break;
    case State::Disabled: c = m_Colors.disabledColor; break;
    }
    return c * m_Colors.colorMultiplier;
}

void Selectable::ApplyTint() {
    if (Graphic* g = m_TargetGraphic.Get()) g->SetTint(CurrentTint());
}

void Selectable::Select() {
    if (!IsActiveAndEnabled()) return;
    GetUi(GetApp()).Events().SetSelected(&GetObject());
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    Select();
    m_Pressed = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    // Interaction is not checked here, so a widget switched off during a press still drops its
    // pressed flag.
    if (e.button != PointerButton::Left) return;
    m_Pressed = false;
    ApplyTint();
}

void Selectable::OnSelect(BaseEventData&) {
    // Flag and tint are set before the event, so listeners see the new state.
    m_Selected = true;
    ApplyTint();
    onSelect.Invoke();
}

void Selectable::OnDeselect(BaseEventData&) {
    m_Selected = false;
    ApplyTint();
    onDeselect.Invoke();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    // Recorded even while not interactable, so the highlight is right once interaction returns.
    m_Hovered = true;
    ApplyTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_Hovered = false;
    ApplyTint();
}

// ---- Button ----

void Button::Press() {
    // Checked here and not in the click handler, so calls from code obey the same rule.
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Press();
}

// ---- Toggle ----

void Toggle::SetCheckGraphic(Graphic* graphic) {
    m_Check = Ref<Graphic>(graphic);
    ShowCheck();
}

void Toggle::ShowCheck() {
    if (Graphic* g = m_Check.Get()) g->SetEnabled(m_IsOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    m_IsOn = on;
    ShowCheck();
}

void Toggle::SetIsOn(bool on) {
    // An equal value ends here, so a listener that sets the same value again causes no loop.
    if (m_IsOn == on) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!m_IsOn);
}

} // namespace ew
