/*
 * Shows the current nickname each time the window is enabled and passes the entered text unaltered
 * to the lobby screen; an empty or missing field changes nothing.
 */
#include "game/rooms/LobbyNicknameWindow.h"

#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/rooms/LobbyManager.h"

namespace ew::game {

void LobbyNicknameWindow::OnEnable() {
    InputField* field = nicknameField.Get();
    const Text* label = nicknameText.Get();
    if (field && label) field->SetText(label->GetText());
}

void LobbyNicknameWindow::EnterNickname() {
    const InputField* field = nicknameField.Get();
    // Only emptiness is refused, so a single space passes.
    if (!field || field->GetText().empty()) {
        FieldError();
        return;
    }
    if (LobbyManager* lobby = Lobby()) lobby->ChangeNickname(field->GetText());
}

} // namespace ew::game
