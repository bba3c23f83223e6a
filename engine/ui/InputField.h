#pragma once
// A one-line text field. Selecting it starts editing; while editing, each frame's typed text is
// added (up to the character limit), Backspace removes the last character, Return ends the edit
// and Escape cancels it (the text goes back to what it was). Ending or cancelling the edit, or
// losing the selection while editing, sends onEndEdit with the text.
#include "engine/ui/Selectable.h"

#include <string>

namespace ew {

class Text;

class InputField : public Selectable, public PointerClickHandler {
public:
    enum class ContentType { Standard, Password };

    const std::string& GetText() const { return m_Text; }
    // Cut to the character limit; notifies when the text changes.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    // Characters; 0 is no limit. A lower limit cuts the current text.
    int CharacterLimit() const { return m_CharacterLimit; }
    void SetCharacterLimit(int limit);
    ContentType GetContentType() const { return m_ContentType; }
    void SetContentType(ContentType type);

    // Shows the text (stars for a password), and the placeholder while it is empty.
    void SetTextComponent(Text* text);
    Text* TextComponent() const { return m_TextComponent.Get(); }
    void SetPlaceholder(Graphic* placeholder);

    bool IsFocused() const { return m_Focused; }
    // Ended by Escape rather than Return.
    bool WasCanceled() const { return m_WasCanceled; }
    void ActivateInputField();
    void DeactivateInputField();

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Assign(std::string text, bool notify);
    void Show();
    void EndEdit(bool canceled);

    std::string m_Text;
    std::string m_TextAtActivation;
    int m_CharacterLimit = 0;
    ContentType m_ContentType = ContentType::Standard;
    Ref<Text> m_TextComponent;
    Ref<Graphic> m_Placeholder;
    bool m_Focused = false;
    bool m_WasCanceled = false;
};

} // namespace ew
