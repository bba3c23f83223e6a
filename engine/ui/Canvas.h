#pragma once
// The root of an interface tree: fills the screen and scales canvas units to pixels. With
// ScaleWithScreenSize the scale follows the screen against the reference resolution, blending
// width and height by matchWidthOrHeight (0 width, 1 height) on a logarithmic scale.
// Canvases with a higher sorting order are drawn over (and hit before) lower ones.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace ew {

class RectNode;

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    // A world-space canvas is a flat panel in the 3D scene (name labels over players): its size is
    // its node's size delta, its draw items are in its own units, placed in the world by its
    // object's transform times WorldUnitsPerCanvasUnit(); pointer input never hits it.
    enum class RenderMode { ScreenSpace, WorldSpace };

    RenderMode GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(RenderMode mode) { m_RenderMode = mode; }
    bool IsWorldSpace() const { return m_RenderMode == RenderMode::WorldSpace; }
    float WorldUnitsPerCanvasUnit() const { return m_WorldScale; }
    void SetWorldUnitsPerCanvasUnit(float scale);

    ScaleMode GetScaleMode() const { return m_ScaleMode; }
    void SetScaleMode(ScaleMode mode) { m_ScaleMode = mode; }
    Vector2 ReferenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(Vector2 resolution);
    float MatchWidthOrHeight() const { return m_Match; }
    void SetMatchWidthOrHeight(float match);
    // The scale of ConstantPixelSize.
    void SetConstantScale(float scale);
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

    // Screen pixels per canvas unit (1 for a world-space canvas).
    float ScaleFactor() const;
    Vector2 ScreenSize() const;
    // The canvas in canvas units.
    Vector2 Size() const;
    // Screen pixels to canvas units measured from the canvas's bottom-left corner, and back.
    Vector2 ScreenToCanvas(Vector2 screen) const;
    Vector2 CanvasToScreen(Vector2 canvas) const;
    // The order in which the canvas was enabled; later ones are above at equal sorting order.
    uint64_t EnableOrder() const { return m_EnableOrder; }

    RectNode& Node() const;
    // False for a canvas nested in another interface tree (it draws as a plain node).
    bool IsRoot() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    ScaleMode m_ScaleMode = ScaleMode::ScaleWithScreenSize;
    RenderMode m_RenderMode = RenderMode::ScreenSpace;
    float m_WorldScale = 0.01f;
    Vector2 m_ReferenceResolution{1280.f, 720.f};
    float m_Match = 0.5f;
    float m_ConstantScale = 1.f;
    int m_SortingOrder = 0;
    uint64_t m_EnableOrder = 0;
    RectNode* m_Node = nullptr;
};

} // namespace ew
