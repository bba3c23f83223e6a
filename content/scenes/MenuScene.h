#pragma once
// Scene 0, the menu: the terms check, the main menu that logs in to the game backend, the lobby
// screens it hosts (content/screens/LobbyScreens.h), the message boxes, the exit dialog and the
// house interstitial. A player goes through the terms, the login and the server list by hand; a
// device may instead be asked to enter one room straight away (a headless program, `--join`,
// tests): the menu's room entry then connects, joins the game's lobby and joins (or creates) the
// room once the login has settled. Once in the room, the master client loads the map for everybody.
#include "net/client/NetworkService.h"

#include <optional>
#include <string>

namespace ew {
class App;
class Scene;
} // namespace ew

namespace ew::game {
class MenuManager;
}

namespace ew::content {

inline constexpr int kRoomMaxPlayers = 10;
// The menu's authored settings.
inline constexpr int kBuildVersion = 1;
inline constexpr const char* kStoreUrl = "https://play.google.com/store/apps/details?id=com.emberwild.game";
inline constexpr const char* kFacebookUrl = "https://www.facebook.com/emberwildgame";
inline constexpr const char* kVkUrl = "https://vk.com/emberwildgame";
inline constexpr const char* kTermsUrl = "https://emberwild.example/terms";
inline constexpr const char* kPrivacyUrl = "https://emberwild.example/privacy";

// Object names of the menu, for tests and the bot.
inline constexpr const char* kMenuCanvasName = "MenuUI";
inline constexpr const char* kTermsWindowName = "PrivacyTermsWindow";

// Asks the device to enter a room the next time the menu starts. The request is taken once, when
// the menu's room entry starts: a device sent back to the menu (the room ended) stays there.
void RequestRoom(App& app, std::string roomName);
// The room asked for and not yet taken, if any.
std::optional<std::string> PendingRoom(App& app);

// Asks the lobby to show the player under this nickname (one given on the command line). Taken
// once, when the menu starts: it is stored as the lobby's own nickname, after the terms check's
// one-time reset, so a nickname changed later in the lobby's window is not overwritten on return.
void RequestNickname(App& app, std::string nickname);

class NicknameEntry final : public Component {
protected:
    void Start() override;
};

class RoomEntry final : public net::NetworkBehaviour {
public:
    // Taken from the device's request when the entry starts (or set before then).
    std::string roomName;
    // Why the way in failed is kept by the room service's client (NetworkService::Failure).

protected:
    void Start() override;
    void OnConnectedToMaster() override;
    void OnJoinedLobby() override;
    void OnConnectionFailed(net::DisconnectCause cause) override;
    void OnCreateRoomFailed(std::int32_t code, const std::string& message) override;
    void OnJoinRoomFailed(std::int32_t code, const std::string& message) override;

    // After the frame's updates: a login answered this frame is seen this frame.
    void LateUpdate() override;

private:
    // The lobby screen's way in: the game's lobby first, then the room.
    void Enter();

    Ref<game::MenuManager> m_Menu; // whose login to wait for; none without a backend
    bool m_Waiting = false;
    bool m_Asked = false;
};

void BuildMenuScene(Scene& scene);
// The menu's room entry on the device's active scene, if it is the menu.
RoomEntry* FindRoomEntry(App& app);

// Scene 2, offline: the island preview, with a way back to the menu.
void BuildOfflineScene(Scene& scene);

} // namespace ew::content
