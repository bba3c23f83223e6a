/*
 * Holds an editable text, mirrors it into a text component and a placeholder, and runs an edit
 * from focus to end. Text changes go through Assign, which cuts, compares, shows and then
 * notifies. Selection or a left click gives focus, Update adds typed characters, and EndEdit
 * closes the edit on a key, on deselection or on disabling.
 */
#include "engine/ui/InputField.h"

#include "engine/input/Input.h"
#include "engine/input/Utf8.h"
#include "engine/ui/Text.h"

namespace ew {

void InputField::Assign(std::string text, bool notify) {
    if (m_CharacterLimit > 0 && utf8::Length(text) > static_cast<size_t>(m_CharacterLimit))
        text = std::string(utf8::Prefix(text, static_cast<size_t>(m_CharacterLimit)));
    // Compared after the cut: at limit 3, "abc" plus "d" is cut back to "abc" and no listener
    // hears anything.
    if (text == m_Text) return;
    m_Text = std::move(text);
    Show();
    if (notify) onValueChanged.Invoke(m_Text);
}

void InputField::SetText(std::string text) { Assign(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { Assign(std::move(text), false); }

void InputField::SetCharacterLimit(int limit) {
    m_CharacterLimit = std::max(0, limit);
    Assign(m_Text, true);
}

void InputField::SetContentType(ContentType type) {
    m_ContentType = type;
    Show();
}

void InputField::SetTextComponent(Text* text) {
    m_TextComponent = Ref<Text>(text);
    Show();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    m_Placeholder = Ref<Graphic>(placeholder);
    Show();
}

void InputField::Show() {
    if (Text* t = m_TextComponent.Get()) {
        t->SetRichText(false); // what the player typed is never markup
        t->SetText(m_ContentType == ContentType::Password ? std::string(utf8::Length(m_Text), '*') : m_Text);
    }
    if (Graphic* p = m_Placeholder.Get()) p->SetEnabled(m_Text.empty());
}

void InputField::ActivateInputField() {
    // A click during an edit stops here, so m_TextAtActivation keeps the text that Escape brings
    // back.
    if (m_Focused || !IsActiveAndEnabled() || !IsInteractable()) return;
    m_Focused = true;
    m_WasCanceled = false;
    m_TextAtActivation = m_Text;
}

void InputField::DeactivateInputField() {
    if (m_Focused) EndEdit(false);
}

void InputField::EndEdit(bool canceled) {
    // Cleared before the events go out, so a listener that calls DeactivateInputField does not end
    // the edit twice.
    m_Focused = false;
    m_WasCanceled = canceled;
    if (canceled) Assign(m_TextAtActivation, true);
    onEndEdit.Invoke(m_Text);
}

void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    DeactivateInputField();
    Selectable::OnDeselect(e);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::Left) ActivateInputField();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Update() {
    if (!m_Focused) return;
    Input& input = GetInput(GetApp());
    std::string text = m_Text;
    if (input.GetKeyDown(Key::Backspace)) utf8::PopBack(text);
    text += input.InputString();
    // Assigned before the keys below are checked, so onEndEdit on Return includes characters typed
    // in the same frame.
    Assign(std::move(text), true);
    if (input.GetKeyDown(Key::Escape)) EndEdit(true);
    else if (input.GetKeyDown(Key::Return)) EndEdit(false);
}

} // namespace ew
