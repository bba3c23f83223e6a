#pragma once
// The rectangle of an interface object inside its parent's rectangle.
//
// Anchors are fractions of the parent's rectangle (0,0 bottom-left, 1,1 top-right); the pivot is a
// fraction of this rectangle. The pivot sits at the anchor point (between the anchors, by the
// pivot) plus the anchored position; the size is the span between the anchors plus the size
// delta. Scale and rotation (degrees, counter-clockwise) act about the pivot. Units are canvas
// units; the canvas turns them into screen pixels.
//
// Interface objects are placed by their RectNode alone; the interface never reads the Transform.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Shapes.h"

#include <array>

namespace ew {

class Canvas;

// 2D affine map: p' = linear * p + offset.
struct Affine2 {
    glm::mat2 linear{1.f};
    Vector2 offset{0.f};

    Vector2 Apply(Vector2 p) const { return linear * p + offset; }
    Vector2 ApplyVector(Vector2 v) const { return linear * v; }
    Affine2 operator*(const Affine2& inner) const { return {linear * inner.linear, linear * inner.offset + offset}; }
    // The identity for a map that cannot be inverted (a zero scale).
    Affine2 Inverse() const;
    bool Invertible() const;
};

class RectNode : public Component {
public:
    Vector2 AnchorMin() const { return m_AnchorMin; }
    Vector2 AnchorMax() const { return m_AnchorMax; }
    Vector2 Pivot() const { return m_Pivot; }
    Vector2 AnchoredPosition() const { return m_AnchoredPosition; }
    Vector2 SizeDelta() const { return m_SizeDelta; }
    Vector2 Scale() const { return m_Scale; }
    float Rotation() const { return m_Rotation; }

    void SetAnchors(Vector2 min, Vector2 max) { m_AnchorMin = min; m_AnchorMax = max; }
    void SetAnchorMin(Vector2 v) { m_AnchorMin = v; }
    void SetAnchorMax(Vector2 v) { m_AnchorMax = v; }
    void SetPivot(Vector2 v) { m_Pivot = v; }
    void SetAnchoredPosition(Vector2 v) { m_AnchoredPosition = v; }
    void SetSizeDelta(Vector2 v) { m_SizeDelta = v; }
    void SetScale(Vector2 v) { m_Scale = v; }
    void SetScale(float s) { m_Scale = Vector2(s); }
    void SetRotation(float degrees) { m_Rotation = degrees; }
    // Sets the size delta so that the rectangle gets this width / height in the current parent.
    void SetSize(Vector2 size);
    void SetWidth(float width);
    void SetHeight(float height);
    // Anchors to all of the parent, with no offsets.
    void Stretch();
    // Moves the node (through its anchored position) so that its pivot is at this screen point;
    // nothing happens when the parent cannot map screen points (a zero scale).
    void SetPivotScreenPosition(Vector2 screen);

    // Width and height in own units.
    Vector2 Size() const;
    // The rectangle relative to the pivot, in own units.
    Rect LocalRect() const;
    // Where the pivot sits in the parent's local space (relative to the parent's pivot).
    Vector2 PivotInParent() const;
    // This rectangle in the parent's local space, with scale but without rotation.
    Rect RectInParent() const;

    // Own local space to the parent's local space (the screen for a canvas).
    Affine2 LocalToParent() const;
    // Own local space to screen pixels.
    Affine2 LocalToScreen() const;
    // Corners on the screen: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> ScreenCorners() const;
    // The screen-aligned box around the corners.
    Rect ScreenRect() const;
    Vector2 ScreenCenter() const;
    // False when the node has a zero scale somewhere.
    bool ScreenToLocal(Vector2 screen, Vector2& local) const;
    bool ContainsScreenPoint(Vector2 screen) const;

    // The same, given the parent's LocalRect (for walks down the tree that already know it).
    Vector2 SizeIn(const Rect& parentRect) const;
    Rect LocalRectIn(const Rect& parentRect) const;
    Vector2 PivotIn(const Rect& parentRect) const;
    Affine2 LocalToParentIn(const Rect& parentRect) const;

    RectNode* ParentNode() const;
    // The canvas this node is drawn by (on it or on an ancestor), or none.
    Canvas* GetCanvas() const;
    // Screen pixels per canvas unit of the node's canvas (1 without one).
    float CanvasScale() const;

private:
    friend class Canvas;

    Vector2 m_AnchorMin{0.5f};
    Vector2 m_AnchorMax{0.5f};
    Vector2 m_Pivot{0.5f};
    Vector2 m_AnchoredPosition{0.f};
    Vector2 m_SizeDelta{100.f, 100.f};
    Vector2 m_Scale{1.f};
    float m_Rotation = 0.f;
    Ref<Canvas> m_RootCanvas; // set by a canvas on this object
};

// The node of an object, added when it has none.
RectNode& EnsureRectNode(SceneObject& object);
// The object's node (added when it has none) set to the given anchors, pivot, position and size.
RectNode& PlaceRect(SceneObject& object, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
                    Vector2 sizeDelta);

} // namespace ew
