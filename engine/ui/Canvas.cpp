/*
 * Ties a canvas to its RectNode, registers it with the UiService while enabled, and converts
 * between screen pixels and canvas units. Awake decides whether the canvas is a root by marking
 * its node, and OnEnable relies on that mark, so a nested canvas is not registered. Both the size
 * and the point conversions go through ScaleFactor.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/UiService.h"

#include <cmath>

namespace ew {

void Canvas::Awake() {
    m_Node = &EnsureRectNode(GetObject());
    // A canvas inside another interface tree is drawn by the outer one as a plain node.
    SceneObject* parent = GetObject().Parent();
    if (!parent || !parent->GetComponent<RectNode>()) m_Node->m_RootCanvas = Ref<Canvas>(this);
}

bool Canvas::IsRoot() const { return m_Node && m_Node->m_RootCanvas.Get() == this; }

RectNode& Canvas::Node() const {
    // Creates the node on demand, so this also works before Awake has run.
    if (!m_Node) {
        auto* self = const_cast<Canvas*>(this);
        self->m_Node = &EnsureRectNode(GetObject());
    }
    return *m_Node;
}

void Canvas::OnEnable() {
    if (!IsRoot()) return;
    UiService& ui = GetUi(GetApp());
    // A fresh number is taken on each enable, so turning a canvas off and on again raises it above
    // others of equal sorting order.
    m_EnableOrder = ui.NextEnableOrder();
    ui.Register(*this);
}

void Canvas::OnDisable() {
    if (auto* ui = GetApp().Service<UiService>()) ui->Unregister(*this);
}

void Canvas::SetReferenceResolution(Vector2 resolution) {
    if (resolution.x > 0.f && resolution.y > 0.f && std::isfinite(resolution.x) && std::isfinite(resolution.y))
        m_ReferenceResolution = resolution;
}

// NaN is tested apart from the clamp and becomes 0, which means match the width.
void Canvas::SetMatchWidthOrHeight(float match) { m_Match = std::isnan(match) ? 0.f : Clamp01(match); }

void Canvas::SetConstantScale(float scale) {
    if (scale > 0.f && std::isfinite(scale)) m_ConstantScale = scale;
}

Vector2 Canvas::ScreenSize() const {
    if (auto* ui = GetApp().Service<UiService>()) return ui->ScreenSize();
    return {1280.f, 720.f};
}

void Canvas::SetWorldUnitsPerCanvasUnit(float scale) {
    if (scale > 0.f && std::isfinite(scale)) m_WorldScale = scale;
}

float Canvas::ScaleFactor() const {
    if (IsWorldSpace()) return 1.f;
    if (m_ScaleMode == ScaleMode::ConstantPixelSize) return m_ConstantScale;
    Vector2 screen = ScreenSize();
    // Blending logarithms makes doubling and halving cancel out. A 2560x720 screen against
    // 1280x720 gives 1 and 0; at match 0.5 the blend is 0.5 and the scale 2^0.5, about 1.41.
    float logWidth = std::log2(screen.x / m_ReferenceResolution.x);
    float logHeight = std::log2(screen.y / m_ReferenceResolution.y);
    return std::exp2(LerpUnclamped(logWidth, logHeight, m_Match));
}

Vector2 Canvas::Size() const { return ScreenSize() / ScaleFactor(); }

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const { return screen / ScaleFactor(); }
Vector2 Canvas::CanvasToScreen(Vector2 canvas) const { return canvas * ScaleFactor(); }

} // namespace ew
