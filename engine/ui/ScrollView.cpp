/*
 * Drags, wheel notches, inertia and normalized positions all end in MoveContentTo, which sets the
 * content's anchored position, clamps it and reports a real change. While a drag runs, LateUpdate
 * measures the content's velocity; after release it spends that velocity frame by frame. Sizes and
 * edges compare the content's rectangle in its parent with the viewport's own rectangle, so the
 * two share one space when the viewport is the content's parent.
 */
#include "engine/ui/ScrollView.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/RectNode.h"

#include <cmath>

namespace ew {

RectNode* ScrollView::Viewport() const {
    if (RectNode* v = m_Viewport.Get()) return v;
    return GetComponent<RectNode>();
}

Vector2 ScrollView::HiddenSize() const {
    RectNode* content = m_Content.Get();
    RectNode* view = Viewport();
    if (!content || !view) return Vector2(0.f);
    return glm::max(content->RectInParent().Size() - view->LocalRect().Size(), Vector2(0.f));
}

// The share of the hidden size lying before the view's lower edge: content from -50 to 250 in a
// view from 0 to 200 hides 100 and gives 0.5. An axis with nothing hidden reports its resting
// place, left (0) or top (1), instead of dividing by zero.
Vector2 ScrollView::NormalizedPosition() const {
    RectNode* content = m_Content.Get();
    RectNode* view = Viewport();
    if (!content || !view) return {0.f, 1.f};
    Rect c = content->RectInParent();
    Rect v = view->LocalRect();
    Vector2 hidden = c.Size() - v.Size();
    Vector2 n;
    n.x = hidden.x > 0.f ? (v.xMin() - c.xMin()) / hidden.x : 0.f;
    n.y = hidden.y > 0.f ? (v.yMin() - c.yMin()) / hidden.y : 1.f;
    return n;
}

void ScrollView::SetNormalizedPosition(Vector2 position) {
    RectNode* content = m_Content.Get();
    RectNode* view = Viewport();
    if (!content || !view) return;
    Rect c = content->RectInParent();
    Rect v = view->LocalRect();
    Vector2 hidden = glm::max(c.Size() - v.Size(), Vector2(0.f));
    // The reverse of NormalizedPosition: position 0.5 with 100 hidden puts the content's lower
    // edge 50 before the view's. If nothing is hidden vertically, this aims at the bottom and
    // MoveContentTo then lifts the content to the top.
    Vector2 desiredMin = v.Min() - glm::clamp(position, Vector2(0.f), Vector2(1.f)) * hidden;
    Vector2 shift = desiredMin - c.Min();
    MoveContentTo(content->AnchoredPosition() + shift);
}

void ScrollView::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }
void ScrollView::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }

void ScrollView::MoveContentTo(Vector2 anchored) {
    RectNode* content = m_Content.Get();
    RectNode* view = Viewport();
    if (!content || !view) return;
    Vector2 before = content->AnchoredPosition();
    // Only the axes that scroll move, and they stay in range; the others keep their authored place.
    if (!m_Horizontal) anchored.x = before.x;
    if (!m_Vertical) anchored.y = before.y;
    // Applied before measuring, because RectInParent follows from the anchored position; the
    // overshoot is taken back below.
    content->SetAnchoredPosition(anchored);
    Rect c = content->RectInParent();
    Rect v = view->LocalRect();
    Vector2 fix(0.f);
    if (m_Horizontal) {
        // Content no wider than the view sits at the left; otherwise it covers the view.
        if (c.width <= v.width) fix.x = v.xMin() - c.xMin();
        else if (c.xMin() > v.xMin()) fix.x = v.xMin() - c.xMin();
        else if (c.xMax() < v.xMax()) fix.x = v.xMax() - c.xMax();
    }
    if (m_Vertical) {
        // Content no taller than the view sits at the top.
        if (c.height <= v.height) fix.y = v.yMax() - c.yMax();
        else if (c.yMin() > v.yMin()) fix.y = v.yMin() - c.yMin();
        else if (c.yMax() < v.yMax()) fix.y = v.yMax() - c.yMax();
    }
    // Reaching an edge ends the coasting on that axis; the tolerance keeps rounding errors from
    // doing so.
    if (std::fabs(fix.x) > 1e-4f) m_Velocity.x = 0.f;
    if (std::fabs(fix.y) > 1e-4f) m_Velocity.y = 0.f;
    content->SetAnchoredPosition(anchored + fix);
    if (content->AnchoredPosition() != before) onValueChanged.Invoke(NormalizedPosition());
}

// Divides by the canvas scale so that the content keeps pace with the pointer: 30 pixels at scale
// 2 are 15 units.
Vector2 ScrollView::PointerInCanvas(Vector2 screen) const {
    RectNode* view = Viewport();
    float scale = view ? view->CanvasScale() : 1.f;
    return screen / (scale > 0.f ? scale : 1.f);
}

void ScrollView::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left) StopMovement();
}

void ScrollView::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !m_Content) return;
    m_Dragging = true;
    m_DragPointer = e.pointerId;
    // Measured from the press, so movement made before the drag began is not lost.
    m_PointerStart = PointerInCanvas(e.pressPosition);
    m_ContentStart = m_Content->AnchoredPosition();
    m_PrevContentPosition = m_ContentStart;
}

void ScrollView::OnDrag(PointerEventData& e) {
    if (!m_Dragging || e.pointerId != m_DragPointer || !m_Content) return;
    // Worked out from the start of the drag, not added up: a pointer 50 units past the limit must
    // come back 50 before the content moves again.
    MoveContentTo(m_ContentStart + (PointerInCanvas(e.position) - m_PointerStart));
}

void ScrollView::OnEndDrag(PointerEventData& e) {
    if (e.pointerId == m_DragPointer) m_Dragging = false;
}

void ScrollView::OnScroll(PointerEventData& e) {
    RectNode* content = m_Content.Get();
    // Ignored during a drag, whose next move would overwrite the scroll from m_ContentStart.
    if (!content || m_Dragging) return;
    Vector2 delta = e.scrollDelta;
    delta.y = -delta.y; // a notch up moves the content down, showing what is above
    // A list that scrolls one way takes either wheel axis for that way.
    if (m_Vertical && !m_Horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0.f;
    } else if (m_Horizontal && !m_Vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0.f;
    }
    StopMovement();
    MoveContentTo(content->AnchoredPosition() + delta * m_ScrollSensitivity);
}

void ScrollView::LateUpdate() {
    RectNode* content = m_Content.Get();
    if (!content) return;
    // Unscaled time keeps the list moving when game time is slowed or stopped.
    float dt = Time().UnscaledDeltaTime();
    if (dt <= 0.f) return;
    Vector2 position = content->AnchoredPosition();
    if (m_Dragging) {
        Vector2 frameVelocity = (position - m_PrevContentPosition) / dt;
        // Blends in the newest speed, by 0.16 for a 0.016 s frame, so one uneven frame does not
        // decide the release speed.
        m_Velocity = glm::mix(m_Velocity, frameVelocity, std::min(1.f, dt * 10.f));
    } else if (m_Inertia && m_Velocity != Vector2(0.f)) {
        // The power makes the decay independent of frame rate: two half-second steps leave the
        // same share as one full second.
        m_Velocity *= std::pow(m_Deceleration, dt);
        // Decay alone would only approach zero, so slow movement is cut off here.
        if (glm::length(m_Velocity) < 1.f) m_Velocity = Vector2(0.f);
        Vector2 step = m_Velocity * dt;
        if (!m_Horizontal) step.x = 0.f;
        if (!m_Vertical) step.y = 0.f;
        MoveContentTo(position + step);
    } else if (!m_Inertia) {
        m_Velocity = Vector2(0.f);
    }
    m_PrevContentPosition = content->AnchoredPosition();
}

} // namespace ew
