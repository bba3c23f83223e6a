#pragma once
// A viewport over a larger content rectangle, moved by dragging, with inertia after release.
// Movement is clamped: on the axes that scroll, the content never leaves the viewport's edges
// (content no larger than the viewport sits at the left / top); the other axis is left alone.
// The normalized position is 0 at the left / bottom and 1 at the right / top.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiEvent.h"

namespace ew {

class RectNode;

class ScrollView : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
public:
    RectNode* Content() const { return m_Content.Get(); }
    void SetContent(RectNode* content) { m_Content = Ref<RectNode>(content); }
    // The viewport defaults to this object's rectangle.
    RectNode* Viewport() const;
    void SetViewport(RectNode* viewport) { m_Viewport = Ref<RectNode>(viewport); }
    bool Horizontal() const { return m_Horizontal; }
    void SetHorizontal(bool on) { m_Horizontal = on; }
    bool Vertical() const { return m_Vertical; }
    void SetVertical(bool on) { m_Vertical = on; }
    bool Inertia() const { return m_Inertia; }
    void SetInertia(bool on) { m_Inertia = on; }
    // Share of the velocity left after one second.
    float DecelerationRate() const { return m_Deceleration; }
    void SetDecelerationRate(float rate) { m_Deceleration = rate; }

    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);

    // Canvas units per second.
    Vector2 Velocity() const { return m_Velocity; }
    void SetVelocity(Vector2 velocity) { m_Velocity = velocity; }
    void StopMovement() { m_Velocity = Vector2(0.f); }
    bool IsDragging() const { return m_Dragging; }

    UiEvent<Vector2> onValueChanged;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    // A wheel notch up moves the content down by ScrollSensitivity units, showing what is above.
    void OnScroll(PointerEventData& e) override;
    float ScrollSensitivity() const { return m_ScrollSensitivity; }
    void SetScrollSensitivity(float units) { m_ScrollSensitivity = units; }

protected:
    void LateUpdate() override;

private:
    // How far the content may move: the hidden size along each axis (0 when it fits).
    Vector2 HiddenSize() const;
    // Moves the content to this anchored position on the axes that scroll, kept in range.
    void MoveContentTo(Vector2 anchored);
    Vector2 PointerInCanvas(Vector2 screen) const;

    Ref<RectNode> m_Content;
    Ref<RectNode> m_Viewport;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    bool m_Inertia = true;
    float m_Deceleration = 0.135f;
    float m_ScrollSensitivity = 20.f;
    Vector2 m_Velocity{0.f};
    bool m_Dragging = false;
    int m_DragPointer = 0;
    Vector2 m_PointerStart{0.f};
    Vector2 m_ContentStart{0.f};
    Vector2 m_PrevContentPosition{0.f};
};

} // namespace ew
