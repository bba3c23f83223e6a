#pragma once
// A value between a minimum and a maximum, set by code, by a press on the slider or by dragging it.
#include "engine/ui/Selectable.h"

namespace ew {

class RectNode;

class Slider : public Selectable, public InitializePotentialDragHandler, public DragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float MinValue() const { return m_Min; }
    float MaxValue() const { return m_Max; }
    bool WholeNumbers() const { return m_WholeNumbers; }
    // Changing the range or whole numbers brings the value into line (and notifies).
    void SetMinValue(float min);
    void SetMaxValue(float max);
    void SetWholeNumbers(bool whole);
    Direction GetDirection() const { return m_Direction; }
    void SetDirection(Direction direction);

    float Value() const { return m_Value; }
    // Clamped to the range, rounded half to even with whole numbers; not a number gives the
    // minimum. Notifies only when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0 at the minimum, 1 at the maximum.
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    // The fill bar and the handle follow the value through their anchors.
    void SetFillRect(RectNode* fill);
    void SetHandleRect(RectNode* handle);
    RectNode* FillRect() const { return m_Fill.Get(); }
    RectNode* HandleRect() const { return m_Handle.Get(); }

    UiEvent<float> onValueChanged;

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

private:
    float Constrain(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vector2 screen);
    bool Reversed() const { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
    int Axis() const { return (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? 0 : 1; }

    float m_Min = 0.f;
    float m_Max = 1.f;
    bool m_WholeNumbers = false;
    float m_Value = 0.f;
    Direction m_Direction = Direction::LeftToRight;
    Ref<RectNode> m_Fill;
    Ref<RectNode> m_Handle;
};

} // namespace ew
