/*
 * Creates nodes under a parent and dresses them with images, texts, buttons and sliders in shared
 * colours. Node and FullNode are the base of the rest: one places by offset and size, the other
 * stretches over its parent. The returned references are to components the scene objects hold, so
 * callers can go on adjusting them after the call.
 */
#include "content/screens/MenuWidgets.h"

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace ew::content::menu {

SceneObject& Node(SceneObject& parent, const std::string& name, Vector2 position, Vector2 size) {
    SceneObject& o = parent.GetScene().CreateObject(name, &parent);
    RectNode& node = EnsureRectNode(o);
    // The anchors are left at their centred default, so {0, 0} is the parent's middle; Pin can
    // move them afterwards.
    node.SetAnchoredPosition(position);
    node.SetSizeDelta(size);
    return o;
}

SceneObject& FullNode(SceneObject& parent, const std::string& name) {
    SceneObject& o = parent.GetScene().CreateObject(name, &parent);
    EnsureRectNode(o).Stretch();
    return o;
}

SceneObject& Panel(SceneObject& parent, const std::string& name, Vector2 position, Vector2 size, const Color& color) {
    SceneObject& o = Node(parent, name, position, size);
    AddImage(o, "UI/Panel", color);
    return o;
}

Text& Label(SceneObject& parent, const std::string& name, const std::string& text, Vector2 position, Vector2 size,
            float fontSize, TextAnchor anchor) {
    SceneObject& o = Node(parent, name, position, size);
    Text& label = o.AddComponent<Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetAlignment(anchor);
    label.SetColor(kTextColor);
    // A text must not catch touches, or it would block the control it lies on.
    label.SetRaycastTarget(false);
    return label;
}

Button& TextButton(SceneObject& parent, const std::string& name, const std::string& label, Vector2 position,
                   Vector2 size, std::function<void()> onClick, const Color& color) {
    SceneObject& o = Node(parent, name, position, size);
    Image& image = AddImage(o, "UI/Button", color);
    Button& button = o.AddComponent<Button>();
    button.SetTargetGraphic(&image);
    // An empty action is not registered, so a caller can pass {} and attach its own later, as the
    // kick button in the players list does.
    if (onClick) button.onClick.AddListener(std::move(onClick));
    // The caption is a stretched child, so it stays centred at any button size, and callers can
    // find it as the button's child text.
    SceneObject& text = FullNode(o, "Label");
    Text& caption = text.AddComponent<Text>();
    caption.SetText(label);
    caption.SetFontSize(20.f);
    caption.SetAlignment(TextAnchor::MiddleCenter);
    caption.SetColor(kTextColor);
    caption.SetRaycastTarget(false);
    return button;
}

Slider& SliderBar(SceneObject& parent, const std::string& name, Vector2 position, Vector2 size, float min, float max) {
    SceneObject& o = Node(parent, name, position, size);
    AddImage(o, "UI/Round Bar", Color{0.3f, 0.33f, 0.38f, 1.f});
    Slider& slider = o.AddComponent<Slider>();
    slider.SetMinValue(min);
    slider.SetMaxValue(max);
    // Values move in steps of one; a setting that needs fractions has to scale the whole number
    // itself.
    slider.SetWholeNumbers(true);
    SceneObject& fill = FullNode(o, "Fill");
    AddImage(fill, "UI/Round Bar", kButtonColor, false);
    slider.SetFillRect(&EnsureRectNode(fill));
    // A square a little taller than the bar: a height of 26 gives a handle of 30, standing out by
    // 2 above and below.
    SceneObject& handle = Node(o, "Handle", {0.f, 0.f}, {size.y + 4.f, size.y + 4.f});
    Image& knob = AddImage(handle, "UI/Knob", Color{0.96f, 0.96f, 0.94f, 1.f});
    slider.SetTargetGraphic(&knob);
    slider.SetHandleRect(&EnsureRectNode(handle));
    return slider;
}

} // namespace ew::content::menu
