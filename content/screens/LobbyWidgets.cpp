/*
 * Places a node by one point shared with its parent, and assembles an input field from a panel
 * image and two overlaid labels that the field is then handed.
 */
#include "content/screens/LobbyWidgets.h"

#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace ew::content {

SceneObject& Pin(SceneObject& node, Vector2 anchor, Vector2 position) {
    RectNode& rect = EnsureRectNode(node);
    // One point serves as both anchors and as pivot, so the node's size doesn't matter: {1, 1}
    // with {-24, -24} puts its top right corner 24 units in from the parent's.
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(anchor);
    rect.SetAnchoredPosition(position);
    return node;
}

InputField& InputBox(SceneObject& parent, const std::string& name, const std::string& placeholder, Vector2 position,
                     Vector2 size, int characterLimit) {
    SceneObject& o = menu::Node(parent, name, position, size);
    Image& image = AddImage(o, "UI/Panel", Color{0.96f, 0.96f, 0.94f, 1.f});
    InputField& field = o.AddComponent<InputField>();
    field.SetTargetGraphic(&image);
    field.SetCharacterLimit(characterLimit);
    // The labels are centred, so 20 units less width leaves a 10-unit margin at either side.
    const Vector2 inner = size - Vector2(20.f, 0.f);
    Text& hint = menu::Label(o, "Placeholder", placeholder, {0.f, 0.f}, inner, 18.f, TextAnchor::MiddleLeft);
    hint.SetColor(Color{0.45f, 0.45f, 0.48f, 1.f});
    hint.SetFontStyle(FontStyle::Italic);
    Text& text = menu::Label(o, "Text", "", {0.f, 0.f}, inner, 18.f, TextAnchor::MiddleLeft);
    text.SetColor(Color{0.08f, 0.08f, 0.1f, 1.f});
    text.SetWrap(false);
    field.SetTextComponent(&text);
    field.SetPlaceholder(&hint);
    return field;
}

} // namespace ew::content
