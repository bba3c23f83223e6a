#pragma once
// Groups and layout: opacity groups, rectangular clipping, layout elements and a vertical list.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace ew {

class SceneObject;

// Fades and blocks everything below it. Nested groups multiply, unless one ignores its parents.
class OpacityGroup : public Component {
public:
    float Alpha() const { return m_Alpha; }
    // Clamped to 0..1; not a number gives 0.
    void SetAlpha(float alpha);
    bool Interactable() const { return m_Interactable; }
    // Every active widget below shows the change at once.
    void SetInteractable(bool interactable);
    bool BlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_BlocksRaycasts = blocks; }
    bool IgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { m_IgnoreParentGroups = ignore; }

    // Over the object and its ancestors (enabled groups only).
    static float EffectiveAlpha(const SceneObject& object);
    static bool AllowsInteraction(const SceneObject& object);
    static bool AllowsRaycasts(const SceneObject& object);

private:
    float m_Alpha = 1.f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// Children are drawn and hit only inside this object's rectangle (a scroll view's viewport).
class RectMask : public Component {};

// Sizes a layout group gives this object; a negative value is "not set".
class LayoutElement : public Component {
public:
    float PreferredWidth() const { return m_PreferredWidth; }
    void SetPreferredWidth(float w) { m_PreferredWidth = w; }
    float PreferredHeight() const { return m_PreferredHeight; }
    void SetPreferredHeight(float h) { m_PreferredHeight = h; }
    float MinHeight() const { return m_MinHeight; }
    void SetMinHeight(float h) { m_MinHeight = h; }
    bool IgnoreLayout() const { return m_IgnoreLayout; }
    void SetIgnoreLayout(bool ignore) { m_IgnoreLayout = ignore; }

private:
    float m_PreferredWidth = -1.f;
    float m_PreferredHeight = -1.f;
    float m_MinHeight = -1.f;
    bool m_IgnoreLayout = false;
};

// Stacks the active children top to bottom, each at its preferred height (its layout element,
// else its text's preferred height, else its current height), optionally across the full width,
// and optionally grows this object to hold them. Applied before the interface is hit or drawn.
class VerticalLayoutGroup : public Component {
public:
    struct Padding { float left = 0, right = 0, top = 0, bottom = 0; };

    Padding GetPadding() const { return m_Padding; }
    void SetPadding(Padding padding) { m_Padding = padding; }
    float Spacing() const { return m_Spacing; }
    void SetSpacing(float spacing) { m_Spacing = spacing; }
    bool ControlChildWidth() const { return m_ControlWidth; }
    void SetControlChildWidth(bool control) { m_ControlWidth = control; }
    bool FitHeightToContent() const { return m_FitHeight; }
    void SetFitHeightToContent(bool fit) { m_FitHeight = fit; }

    // Lays the children out now.
    void Apply();
    // The preferred height of one child as the group sees it.
    static float PreferredHeightOf(const SceneObject& child);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Padding m_Padding;
    float m_Spacing = 0.f;
    bool m_ControlWidth = true;
    bool m_FitHeight = false;
};

} // namespace ew
