/*
 * Holds the room being asked about and joins it with the digest of the typed password. InitWindow
 * has to come before EnterToRoom, which joins whatever room was stored last.
 */
#include "game/rooms/LobbyPasswordWindow.h"

#include "engine/ui/InputField.h"
#include "game/rooms/LobbyManager.h"
#include "game/rooms/LobbyRoomEntry.h"
#include "game/rooms/Md5Sum.h"

namespace ew::game {

void LobbyPasswordWindow::InitWindow(const net::RoomListing& ri) {
    // Otherwise a password typed for an earlier room would still be in the field.
    if (InputField* field = passwordField.Get()) field->SetText({});
    selectedRoom = ri;
}

void LobbyPasswordWindow::EnterToRoom() {
    LobbyManager* lobby = Lobby();
    if (!lobby) return;
    if (!IsProtectedRoom(selectedRoom)) {
        lobby->JoinRoom(selectedRoom);
        return;
    }
    const InputField* field = passwordField.Get();
    const std::string digest = PasswordWindowMd5Sum(field ? field->GetText() : std::string());
    // A protected room never takes an empty password; anything else the room service judges.
    if (digest.empty()) {
        FieldError();
        return;
    }
    lobby->JoinRoom(selectedRoom, digest);
}

} // namespace ew::game
