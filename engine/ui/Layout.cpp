/*
 * Combines the effect of nested opacity groups and stacks children into a vertical list. The three
 * static queries share one walk from an object up through its ancestors, which the callback or a
 * group that ignores its parents can stop. A list is registered with the UI service while enabled,
 * and its Apply rewrites the child rectangles.
 */
#include "engine/ui/Layout.h"

#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiService.h"

#include <cmath>

namespace ew {

void OpacityGroup::SetAlpha(float alpha) { m_Alpha = std::isnan(alpha) ? 0.f : Clamp01(alpha); }

namespace {
template <typename Fn>
void ForEachGroup(const SceneObject& object, Fn&& fn) {
    for (const SceneObject* o = &object; o; o = o->Parent())
        for (auto* g : o->GetComponents<OpacityGroup>()) {
            // A disabled group is passed over entirely, so its setting to ignore parents does not
            // stop the walk either.
            if (!g->Enabled()) continue;
            if (!fn(*g)) return;
            // Checked after fn, so the ignoring group itself still counts: alpha 0.5 below a group
            // of 0.4 gives 0.2, or 0.5 when the inner one ignores its parents.
            if (g->IgnoreParentGroups()) return;
        }
}
} // namespace

float OpacityGroup::EffectiveAlpha(const SceneObject& object) {
    float alpha = 1.f;
    ForEachGroup(object, [&](const OpacityGroup& g) { alpha *= g.Alpha(); return true; });
    return alpha;
}

void OpacityGroup::SetInteractable(bool interactable) {
    if (m_Interactable == interactable) return;
    m_Interactable = interactable;
    for (Selectable* widget : GetComponentsInChildren<Selectable>()) widget->ApplyTint();
}

bool OpacityGroup::AllowsInteraction(const SceneObject& object) {
    bool allowed = true;
    // Returning the flag ends the walk at the first group that refuses.
    ForEachGroup(object, [&](const OpacityGroup& g) { allowed = g.Interactable(); return allowed; });
    return allowed;
}

bool OpacityGroup::AllowsRaycasts(const SceneObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const OpacityGroup& g) { allowed = g.BlocksRaycasts(); return allowed; });
    return allowed;
}

void VerticalLayoutGroup::OnEnable() { GetUi(GetApp()).Register(*this); }

void VerticalLayoutGroup::OnDisable() {
    if (auto* ui = GetApp().Service<UiService>()) ui->Unregister(*this);
}

float VerticalLayoutGroup::PreferredHeightOf(const SceneObject& child) {
    if (auto* e = child.GetComponent<LayoutElement>(); e && e->Enabled()) {
        // A preferred height of 0 counts as set. With 20 preferred and a minimum of 30 the result
        // is 30.
        if (e->PreferredHeight() >= 0.f) return std::max(e->PreferredHeight(), e->MinHeight());
    }
    float height;
    if (auto* text = child.GetComponent<Text>()) height = text->PreferredHeight();
    else if (auto* node = child.GetComponent<RectNode>()) height = node->Size().y;
    else height = 0.f;
    if (auto* e = child.GetComponent<LayoutElement>(); e && e->Enabled()) height = std::max(height, e->MinHeight());
    return height;
}

void VerticalLayoutGroup::Apply() {
    RectNode& self = EnsureRectNode(GetObject());
    float width = self.Size().x;
    float y = m_Padding.top;
    bool first = true;
    for (auto& childPtr : GetObject().Children()) {
        SceneObject& child = *childPtr;
        if (!child.ActiveSelf()) continue;
        auto* node = child.GetComponent<RectNode>();
        if (!node) continue;
        if (auto* e = child.GetComponent<LayoutElement>(); e && e->Enabled() && e->IgnoreLayout()) continue;
        if (!first) y += m_Spacing;
        first = false;
        float w = m_ControlWidth ? width - m_Padding.left - m_Padding.right : node->Size().x;
        // With both anchors on the parent's top left corner, the size delta is the size itself and
        // positions downwards are negative.
        node->SetAnchors({0.f, 1.f}, {0.f, 1.f});
        // The width must be in place before PreferredHeightOf, so that a text child is measured at
        // its final width.
        node->SetSizeDelta({w, node->SizeDelta().y});
        float h = PreferredHeightOf(child);
        node->SetSizeDelta({w, h});
        Vector2 pivot = node->Pivot();
        // Places the pivot so that the top edge lies y below the parent's top: y 10, height 40 and
        // pivot 0.5 give -30, which puts the top edge at -10.
        node->SetAnchoredPosition({m_Padding.left + pivot.x * w, -(y + (1.f - pivot.y) * h)});
        y += h;
    }
    if (m_FitHeight) self.SetHeight(y + m_Padding.bottom);
}

} // namespace ew
