#include "content/screens/LobbyWidgets.h"

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace ew::content {

SceneObject& UiNode(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size) {
    SceneObject& o = parent.GetScene().CreateObject(name, &parent);
    PlaceRect(o, anchor, anchor, anchor, position, size);
    return o;
}

SceneObject& UiFill(SceneObject& parent, const std::string& name) {
    SceneObject& o = parent.GetScene().CreateObject(name, &parent);
    EnsureRectNode(o).Stretch();
    return o;
}

Text& UiLabel(SceneObject& parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 position,
              Vector2 size, float fontSize, TextAnchor alignment) {
    SceneObject& o = UiNode(parent, name, anchor, position, size);
    Text& label = o.AddComponent<Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetAlignment(alignment);
    label.SetRaycastTarget(false);
    label.SetWrap(false);
    return label;
}

void UiPanel(SceneObject& object, const Color& color) { AddImage(object, "UI/Panel", color); }

Button& UiButton(SceneObject& parent, const std::string& name, const std::string& label, Vector2 anchor, Vector2 position,
                 Vector2 size, const Color& color, float fontSize) {
    SceneObject& o = UiNode(parent, name, anchor, position, size);
    Image& image = AddImage(o, "UI/Button", color);
    Button& button = o.AddComponent<Button>();
    button.SetTargetGraphic(&image);
    Text& text = UiLabel(o, "Label", label, {0.5f, 0.5f}, {0.f, 0.f}, size, fontSize, TextAnchor::MiddleCenter);
    EnsureRectNode(text.GetObject()).Stretch();
    return button;
}

InputField& UiInput(SceneObject& parent, const std::string& name, const std::string& placeholder, Vector2 anchor,
                    Vector2 position, Vector2 size, int characterLimit) {
    SceneObject& o = UiNode(parent, name, anchor, position, size);
    Image& image = AddImage(o, "UI/Panel", Color{0.96f, 0.96f, 0.94f, 1.f});
    InputField& field = o.AddComponent<InputField>();
    field.SetTargetGraphic(&image);
    field.SetCharacterLimit(characterLimit);
    Text& hint = UiLabel(o, "Placeholder", placeholder, {0.5f, 0.5f}, {0.f, 0.f}, size - Vector2(20.f, 0.f), 18.f);
    hint.SetColor(Color{0.45f, 0.45f, 0.48f, 1.f});
    hint.SetFontStyle(FontStyle::Italic);
    Text& text = UiLabel(o, "Text", "", {0.5f, 0.5f}, {0.f, 0.f}, size - Vector2(20.f, 0.f), 18.f);
    text.SetColor(Color{0.08f, 0.08f, 0.1f, 1.f});
    field.SetTextComponent(&text);
    field.SetPlaceholder(&hint);
    return field;
}

} // namespace ew::content
