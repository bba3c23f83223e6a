/*
 * Turns pointer events on interface widgets into virtual axis and button values on the
 * application's Input. Each widget stores the id of the pointer that pressed it and ignores other
 * pointers until that one lifts or the widget is disabled. The stick writes an absolute position
 * and writes zero again on release, while the look area adds scaled movement and writes nothing on
 * release. The button sets a named button and also raises its own events.
 */
#include "engine/input/OnScreenControls.h"

#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/RectNode.h"

#include <cmath>

namespace ew {

// ---- stick ----

void OnScreenStick::SetRadius(float radius) {
    // Follow divides by the radius, so zero, negative, infinite or NaN input leaves the old radius
    // in place.
    if (radius > 0.f && std::isfinite(radius)) m_Radius = radius;
}

void OnScreenStick::SetAxes(std::string horizontal, std::string vertical) {
    // Zero goes out under the old names first; after the moves nothing here would write to those
    // axes again.
    SetValue(Vector2(0.f));
    m_HorizontalAxis = std::move(horizontal);
    m_VerticalAxis = std::move(vertical);
}

void OnScreenStick::SetValue(Vector2 value) {
    m_Value = value;
    Input& input = GetInput(GetApp());
    input.SetVirtualAxis(m_HorizontalAxis, value.x);
    input.SetVirtualAxis(m_VerticalAxis, value.y);
    if (RectNode* knob = m_Knob.Get()) knob->SetAnchoredPosition(value * m_Radius);
}

void OnScreenStick::Follow(Vector2 screen) {
    RectNode* node = GetComponent<RectNode>();
    if (!node) return;
    float scale = node->CanvasScale();
    // Converts screen pixels to canvas units: at scale 2 and radius 100, a pointer 100 pixels
    // right of the centre is 50 units away, so x becomes 0.5.
    Vector2 offset = (screen - node->ScreenCenter()) / (scale > 0.f ? scale : 1.f);
    Vector2 value = offset / m_Radius;
    float length = glm::length(value);
    if (length > 1.f) value /= length; // past the rim: full deflection in that direction
    SetValue(value);
}

void OnScreenStick::OnPointerDown(PointerEventData& e) {
    if (m_Pointer) return;
    m_Pointer = e.pointerId;
    Follow(e.position);
}

void OnScreenStick::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void OnScreenStick::OnDrag(PointerEventData& e) {
    // An empty optional never equals an id, so drags are also ignored while no pointer is held.
    if (m_Pointer == e.pointerId) Follow(e.position);
}

void OnScreenStick::OnPointerUp(PointerEventData& e) {
    if (m_Pointer != e.pointerId) return;
    m_Pointer.reset();
    SetValue(Vector2(0.f));
}

void OnScreenStick::OnDisable() {
    m_Pointer.reset();
    SetValue(Vector2(0.f));
}

// ---- look area ----

void OnScreenLookArea::SetAxes(std::string x, std::string y) {
    m_XAxis = std::move(x);
    m_YAxis = std::move(y);
}

void OnScreenLookArea::OnPointerDown(PointerEventData& e) {
    if (!m_Pointer) m_Pointer = e.pointerId;
}

void OnScreenLookArea::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void OnScreenLookArea::OnDrag(PointerEventData& e) {
    if (m_Pointer != e.pointerId) return;
    Input& input = GetInput(GetApp());
    input.AddVirtualAxisDelta(m_XAxis, e.delta.x * m_Sensitivity);
    input.AddVirtualAxisDelta(m_YAxis, e.delta.y * m_Sensitivity);
}

void OnScreenLookArea::OnPointerUp(PointerEventData& e) {
    if (m_Pointer == e.pointerId) m_Pointer.reset();
}

// ---- button ----

void OnScreenButton::OnPointerDown(PointerEventData& e) {
    if (m_Pointer) return;
    m_Pointer = e.pointerId;
    if (!m_ButtonName.empty()) GetInput(GetApp()).SetVirtualButton(m_ButtonName, true);
    onPress.Invoke();
    onHold.Invoke(true);
}

void OnScreenButton::OnPointerUp(PointerEventData& e) {
    if (m_Pointer == e.pointerId) Release();
}

void OnScreenButton::Release() {
    // Disabling an idle button therefore raises no release events.
    if (!m_Pointer) return;
    // Cleared before the callbacks, so listeners see IsHeld() as false and a nested Release
    // returns at once.
    m_Pointer.reset();
    if (!m_ButtonName.empty()) GetInput(GetApp()).SetVirtualButton(m_ButtonName, false);
    onRelease.Invoke();
    onHold.Invoke(false);
}

void OnScreenButton::OnDisable() { Release(); }

} // namespace ew
