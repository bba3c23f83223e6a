/*
 * Empties the search box whenever the window is enabled and passes the typed text unaltered to the
 * lobby screen; an empty box only blinks.
 */
#include "game/rooms/LobbySearchWindow.h"

#include "engine/ui/InputField.h"
#include "game/rooms/LobbyManager.h"

namespace ew::game {

void LobbySearchWindow::OnEnable() {
    if (InputField* field = searchField.Get()) field->SetText({});
}

void LobbySearchWindow::Search() {
    const InputField* field = searchField.Get();
    if (!field || field->GetText().empty()) {
        FieldError();
        return;
    }
    if (LobbyManager* lobby = Lobby()) lobby->SearchServer(field->GetText());
}

} // namespace ew::game
