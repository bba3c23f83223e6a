#pragma once
// The password prompt of a protected room. The typed password's digest goes with the join and the
// room service checks it; an empty password, or one the service refuses, blinks the field.
#include "game/rooms/LobbyWindow.h"
#include "net/protocol/Protocol.h"

namespace ew {
class InputField;
}

namespace ew::game {

class LobbyPasswordWindow : public LobbyWindow {
public:
    Ref<InputField> passwordField;
    net::RoomListing selectedRoom;

    void InitWindow(const net::RoomListing& ri);
    void EnterToRoom();

protected:
    InputField* BlinkedField() const override { return passwordField.Get(); }
};

} // namespace ew::game
