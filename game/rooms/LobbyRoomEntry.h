#pragma once
// One row of the server list: the room's name, its owner, players over the maximum and a lock for
// a protected room. Pressing it joins an open room, or asks for the password of a protected one.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "net/protocol/Protocol.h"

#include <string>

namespace ew {
class Button;
class SceneObject;
class Text;
} // namespace ew

namespace ew::game {

class LobbyManager;

// The room properties every room of the game carries, listed with it in the lobby.
inline constexpr const char* kPasswordProperty = "PW";
inline constexpr const char* kOwnerProperty = "OW";
// What "PW" holds for a protected room: only that it is protected. The password itself travels
// with the creation and every join, and the room service checks it.
inline constexpr const char* kProtectedMarker = "1";

// The room's "PW" has a value, or the room service says it asks for a password.
bool IsProtectedRoom(const net::RoomListing& room);
// The text of a lobby property; empty when it is absent or not text.
std::string RoomPropertyText(const net::RoomListing& room, const std::string& key);

class LobbyRoomEntry : public Component {
public:
    // ---- authored in the row template
    Ref<Text> serverName;
    Ref<Text> ownerName;
    Ref<Text> slotInfo;
    Ref<SceneObject> protect;
    Ref<Button> button;

    Ref<LobbyManager> lobbyManager;
    net::RoomListing roomInfo;
    bool isPrivate = false;

    void Populate(LobbyManager& lm, const net::RoomListing& ri);
    void ConnectToRoom();

protected:
    void Awake() override;
};

} // namespace ew::game
