/*
 * Turns anchors, pivot, size, scale and rotation into rectangles and into 2D transforms up to the
 * screen. The methods ending in "In" work from a given parent rectangle; their plain counterparts
 * fetch it from the parent node, which works out its own the same way, so a query can climb the
 * whole chain. A node with a root canvas ends that climb and takes its transform from the canvas.
 */
#include "engine/ui/RectNode.h"

#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace ew {

bool Affine2::Invertible() const { return std::fabs(glm::determinant(linear)) > 1e-12f; }

Affine2 Affine2::Inverse() const {
    // Callers that must tell this fallback from a real inverse check Invertible first, as
    // ScreenToLocal does.
    if (!Invertible()) return {};
    glm::mat2 inv = glm::inverse(linear);
    // Solving p = linear * q + offset for q gives inv * p - inv * offset.
    return {inv, -(inv * offset)};
}

RectNode* RectNode::ParentNode() const {
    SceneObject* parent = GetObject().Parent();
    // Only the direct parent object is asked, so an object without a node cuts everything below it
    // off from the canvas and from the nodes above.
    return parent ? parent->GetComponent<RectNode>() : nullptr;
}

Canvas* RectNode::GetCanvas() const {
    for (const RectNode* n = this; n; n = n->ParentNode())
        if (Canvas* c = n->m_RootCanvas.Get()) return c;
    return nullptr;
}

float RectNode::CanvasScale() const {
    Canvas* c = GetCanvas();
    return c ? c->ScaleFactor() : 1.f;
}

namespace {
// The parent's rectangle relative to its pivot; a node without a parent node gets an empty one.
Rect ParentRect(const RectNode& node) {
    RectNode* parent = node.ParentNode();
    return parent ? parent->LocalRect() : Rect{};
}
} // namespace

Vector2 RectNode::SizeIn(const Rect& parent) const {
    if (Canvas* c = m_RootCanvas.Get()) return c->IsWorldSpace() ? m_SizeDelta : c->Size();
    // Anchors 0 to 1 in a parent 800 wide with a size delta of -20 give 780; equal anchors leave
    // just the size delta.
    return (m_AnchorMax - m_AnchorMin) * parent.Size() + m_SizeDelta;
}

Rect RectNode::LocalRectIn(const Rect& parent) const {
    Vector2 size = SizeIn(parent);
    Vector2 pivot = m_RootCanvas ? Vector2(0.5f) : m_Pivot;
    // The pivot is the local origin: a width of 100 with pivot 0.25 spans -25 to 75. A canvas node
    // is centred whatever its own pivot says.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectNode::PivotIn(const Rect& parent) const {
    Vector2 anchorLo = parent.Min() + m_AnchorMin * parent.Size();
    Vector2 anchorHi = parent.Min() + m_AnchorMax * parent.Size();
    // The pivot also picks the point between the anchors. In a parent spanning -400 to 400,
    // anchors 0.5 and 1 lie at 0 and 400, so pivot 0.5 gives 200.
    Vector2 reference = anchorLo + (anchorHi - anchorLo) * m_Pivot;
    return reference + m_AnchoredPosition;
}

Vector2 RectNode::Size() const { return SizeIn(m_RootCanvas ? Rect{} : ParentRect(*this)); }
Rect RectNode::LocalRect() const { return LocalRectIn(m_RootCanvas ? Rect{} : ParentRect(*this)); }
Vector2 RectNode::PivotInParent() const { return PivotIn(ParentRect(*this)); }

Rect RectNode::RectInParent() const {
    Rect local = LocalRect();
    Vector2 at = PivotInParent();
    Vector2 lo = at + local.Min() * m_Scale;
    Vector2 hi = at + local.Max() * m_Scale;
    // A negative scale swaps the corners, hence the sorting. Rotation is not taken into account
    // here.
    return Rect::MinMax(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y));
}

void RectNode::SetSize(Vector2 size) {
    Rect parent = ParentRect(*this);
    // The reverse of SizeIn: 780 wanted across a stretched parent of 800 stores -20.
    m_SizeDelta = size - (m_AnchorMax - m_AnchorMin) * parent.Size();
}

void RectNode::SetWidth(float width) { SetSize({width, Size().y}); }
void RectNode::SetHeight(float height) { SetSize({Size().x, height}); }

void RectNode::Stretch() {
    m_AnchorMin = Vector2(0.f);
    m_AnchorMax = Vector2(1.f);
    m_AnchoredPosition = Vector2(0.f);
    m_SizeDelta = Vector2(0.f);
}

void RectNode::SetPivotScreenPosition(Vector2 screen) {
    if (m_RootCanvas) return; // a canvas covers the screen
    Vector2 inParent = screen;
    if (RectNode* parent = ParentNode()) {
        if (!parent->ScreenToLocal(screen, inParent)) return;
    }
    // The pivot moves one for one with the anchored position, so adding the difference works for
    // any anchors.
    m_AnchoredPosition += inParent - PivotInParent();
}

Affine2 RectNode::LocalToParentIn(const Rect& parent) const {
    if (Canvas* c = m_RootCanvas.Get()) {
        if (c->IsWorldSpace()) return {}; // its own units; the transform places it in the world
        float s = c->ScaleFactor();
        // The canvas origin is its centre. On a 1920 x 1080 screen at scale 2, local (100, 0)
        // lands on (1160, 540).
        return {glm::mat2(s), c->ScreenSize() * 0.5f};
    }
    glm::mat2 scale(m_Scale.x, 0.f, 0.f, m_Scale.y);
    if (m_Rotation == 0.f) return {scale, PivotIn(parent)};
    float rad = m_Rotation * kDeg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    glm::mat2 rotation(cs, sn, -sn, cs); // columns
    // Scale acts before rotation, so an uneven scale follows the node's own axes and does not skew
    // it.
    return {rotation * scale, PivotIn(parent)};
}

Affine2 RectNode::LocalToParent() const { return LocalToParentIn(m_RootCanvas ? Rect{} : ParentRect(*this)); }

Affine2 RectNode::LocalToScreen() const {
    Affine2 m = LocalToParent();
    if (m_RootCanvas) return m;
    for (const RectNode* p = ParentNode(); p; p = p->ParentNode()) {
        // Each parent goes on the left because it applies after the steps below it. The root
        // canvas is included, then the climb ends.
        m = p->LocalToParent() * m;
        if (p->m_RootCanvas) break;
    }
    return m;
}

std::array<Vector2, 4> RectNode::ScreenCorners() const {
    Affine2 m = LocalToScreen();
    Rect r = LocalRect();
    // Bottom left, top left, top right, bottom right, as seen before rotation.
    return {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
            m.Apply({r.xMax(), r.yMin()})};
}

Rect RectNode::ScreenRect() const {
    auto c = ScreenCorners();
    Vector2 lo = c[0], hi = c[0];
    for (auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // For a rotated node this is the enclosing upright box, larger than the node itself.
    return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

Vector2 RectNode::ScreenCenter() const { return LocalToScreen().Apply(LocalRect().Center()); }

bool RectNode::ScreenToLocal(Vector2 screen, Vector2& local) const {
    Affine2 m = LocalToScreen();
    if (!m.Invertible()) return false;
    local = m.Inverse().Apply(screen);
    return true;
}

bool RectNode::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    // Testing in local space follows the node's rotation, where ScreenRect would also accept the
    // empty corners. A node scaled to zero contains no point.
    return ScreenToLocal(screen, local) && LocalRect().Contains(local);
}

RectNode& EnsureRectNode(SceneObject& object) {
    if (auto* node = object.GetComponent<RectNode>()) return *node;
    return object.AddComponent<RectNode>();
}

RectNode& PlaceRect(SceneObject& object, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
                    Vector2 sizeDelta) {
    RectNode& node = EnsureRectNode(object);
    node.SetAnchors(anchorMin, anchorMax);
    node.SetPivot(pivot);
    node.SetAnchoredPosition(anchoredPosition);
    node.SetSizeDelta(sizeDelta);
    return node;
}

} // namespace ew
