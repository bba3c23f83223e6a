#pragma once
// Scene 0, the menu, as small as the way into a room needs: a "Room Entry" that connects through
// the connection manager and joins (or creates) the room the device was asked to enter. Once in the
// room, the master client loads the map for everybody and the others follow it.
#include "net/client/NetworkService.h"

#include <optional>
#include <string>

namespace ew {
class App;
class Scene;
} // namespace ew

namespace ew::content {

inline constexpr int kRoomMaxPlayers = 10;

// Asks the device to enter a room the next time the menu starts. The request is taken once: a
// device sent back to the menu (the room ended) stays there.
void RequestRoom(App& app, std::string roomName);
// The room asked for and not yet taken, if any.
std::optional<std::string> PendingRoom(App& app);

class RoomEntry final : public net::NetworkBehaviour {
public:
    // Set from the device's request when the menu is built.
    std::string roomName;
    // Why the way in failed is kept by the room service's client (NetworkService::Failure).

protected:
    void Start() override;
    void OnConnectedToMaster() override;
    void OnConnectionFailed(net::DisconnectCause cause) override;
    void OnCreateRoomFailed(std::int32_t code, const std::string& message) override;
    void OnJoinRoomFailed(std::int32_t code, const std::string& message) override;

private:
    void Enter();

    bool m_Asked = false;
};

void BuildMenuScene(Scene& scene);
// The menu's room entry on the device's active scene, if it is the menu.
RoomEntry* FindRoomEntry(App& app);

} // namespace ew::content
