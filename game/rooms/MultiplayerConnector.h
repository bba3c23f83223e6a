#pragma once
// The one object through which the game talks to the room service: it connects with the game's
// version, names the game's lobby, and turns joining and leaving a room into scene changes (the
// master loads the map for the whole room; leaving always goes back to the menu).
#include "net/client/NetworkService.h"

#include <string>

namespace ew {
class App;
}

namespace ew::game {

class MultiplayerConnector final : public net::NetworkBehaviour {
public:
    static constexpr const char* kAppVersion = "1.2";
    static constexpr const char* kLobbyName = "EmberwildLobby";
    static constexpr const char* kObjectName = "MultiplayerConnector";
    static constexpr int kMenuScene = 0;
    static constexpr int kMapScene = 1;

    // The device's connector, made on first use. It lives on the object named kObjectName, which
    // survives scene changes; an authored one in the active scene is adopted.
    static MultiplayerConnector& Instance(App& app);
    // Finds (or makes) the device's connector; does nothing when there is one.
    static void CreateInstance(App& app);
    // The lobby every room of the game is listed in.
    static net::LobbyKey Lobby();
    // Connected to the service for real (not in offline mode).
    static bool IsConnected(App& app);

    void Connect();
    void Disconnect();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnCreatedRoom() override;
    void OnJoinedRoom() override;
    void OnLeftRoom() override;
    void OnConnectionFailed(net::DisconnectCause cause) override;
    void OnDisconnected(net::DisconnectCause cause) override;

private:
    static MultiplayerConnector* Find(App& app);
    void OnSceneLoaded(Scene& scene);

    int m_SceneListener = 0;
};

} // namespace ew::game
