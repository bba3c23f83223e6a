#pragma once
// Base of the game's networked scene components (game controller, chat): the room service's
// callbacks as overridable operations, and shortcuts to the service for this object.
#include "engine/core/Object.h"
#include "net/client/NetworkService.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ew {
class AudioSource;
class SceneObject;
class Transform;
} // namespace ew

namespace ew::game {

class NetworkHelper : public net::NetworkBehaviour {
public:
    static constexpr const char* kGameControllerTag = "GameController";

    // The object carrying the view with that id, or none.
    SceneObject* FindPlayerRoot(std::int32_t viewId) const;
    net::NetworkView* FindPlayerView(std::int32_t viewId) const;
    Transform& Root() const;
    Transform* Parent() const;
    // This object's audio source, looked up once and kept.
    AudioSource* Source();
    // The local player owns this object's view, or its owner has left the room and the local
    // player is the master client.
    bool isMine() const;
    bool isConnected() const;
    // The object named after the player's nickname, or none.
    SceneObject* FindNetworkPlayer(const net::PlayerInfo& player) const;
    // The local player's nickname in a room while connected, otherwise "None".
    std::string LocalName() const;
    std::vector<net::PlayerInfo> AllPlayerList() const;
    // Raises a custom event when connected; false otherwise.
    bool NewNetworkEvent(std::uint8_t code, const net::Value& content, bool reliable,
                         net::EventReceivers receivers = net::EventReceivers::Others);
    bool IsMaster() const;
    bool NetworkDestroy(SceneObject& object);
    // The scene object tagged "GameController", found on first use and kept.
    SceneObject* LobbyManager();
    SceneObject* GameManager();

private:
    SceneObject* FindTagged() const;

    Ref<AudioSource> _source;
    Ref<SceneObject> _lobbyManager;
    Ref<SceneObject> _gameController;
};

} // namespace ew::game
