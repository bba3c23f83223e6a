/*
 * Value changes go through Set, which constrains, stores, moves the visuals and then notifies if
 * asked. Pointer input runs from screen point to local point to fraction to value; UpdateVisuals
 * runs the other way, from value to fraction to anchors.
 */
#include "engine/ui/Slider.h"

#include "engine/math/MathUtil.h"
#include "engine/ui/RectNode.h"

#include <cmath>

namespace ew {

float Slider::Constrain(float value) const {
    if (std::isnan(value)) value = m_Min;
    // Sorted because the minimum may be set above the maximum, which gives a range that runs
    // backwards.
    float lo = std::min(m_Min, m_Max), hi = std::max(m_Min, m_Max);
    value = Clamp(value, lo, hi);
    if (m_WholeNumbers) value = RoundHalfToEven(value);
    return value;
}

void Slider::Set(float value, bool notify) {
    float v = Constrain(value);
    if (v == m_Value) {
        // Needed even for an unchanged value, since the range may have changed: 5 in 0 to 10 sits
        // at 0.5, but in 0 to 20 at 0.25.
        UpdateVisuals();
        return;
    }
    m_Value = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(m_Value);
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::SetMinValue(float min) {
    if (!std::isfinite(min)) return;
    m_Min = min;
    Set(m_Value, true);
}

void Slider::SetMaxValue(float max) {
    if (!std::isfinite(max)) return;
    m_Max = max;
    Set(m_Value, true);
}

void Slider::SetWholeNumbers(bool whole) {
    m_WholeNumbers = whole;
    Set(m_Value, true);
}

void Slider::SetDirection(Direction direction) {
    m_Direction = direction;
    UpdateVisuals();
}

float Slider::NormalizedValue() const { return m_Min == m_Max ? 0.f : InverseLerp(m_Min, m_Max, m_Value); }

// Works for a backwards range too: 0.25 between 10 and 0 gives 7.5.
void Slider::SetNormalizedValue(float normalized) { SetValue(LerpUnclamped(m_Min, m_Max, Clamp01(normalized))); }

void Slider::SetFillRect(RectNode* fill) {
    m_Fill = Ref<RectNode>(fill);
    UpdateVisuals();
}

void Slider::SetHandleRect(RectNode* handle) {
    m_Handle = Ref<RectNode>(handle);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    int axis = Axis();
    if (RectNode* fill = m_Fill.Get()) {
        Vector2 lo(0.f), hi(1.f);
        // A reversed fill grows from the far end: at 0.25 it spans 0.75 to 1.
        if (Reversed()) lo[axis] = 1.f - n;
        else hi[axis] = n;
        fill->SetAnchors(lo, hi);
    }
    if (RectNode* handle = m_Handle.Get()) {
        Vector2 lo(0.f), hi(1.f);
        // Both anchors meet on this axis, so the handle's length there comes from its size delta
        // alone.
        lo[axis] = hi[axis] = Reversed() ? 1.f - n : n;
        handle->SetAnchors(lo, hi);
    }
}

void Slider::SetFromPointer(Vector2 screen) {
    RectNode* node = GetComponent<RectNode>();
    if (!node) return;
    Vector2 local;
    if (!node->ScreenToLocal(screen, local)) return;
    Rect r = node->LocalRect();
    int axis = Axis();
    float size = r.Size()[axis];
    if (size <= 0.f) return;
    // LocalRect is relative to the pivot: 200 wide with a centred pivot runs from -100 to 100, so
    // local 50 gives 0.75, or 0.25 when reversed.
    float n = Clamp01((local[axis] - r.Min()[axis]) / size);
    SetNormalizedValue(Reversed() ? 1.f - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button == PointerButton::Left && IsInteractable()) SetFromPointer(e.position);
}

// Without the threshold the handle follows the first small movement.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left && IsInteractable()) SetFromPointer(e.position);
}

} // namespace ew
