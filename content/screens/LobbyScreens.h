#pragma once
// The hook where the menu builds its lobby: the server list and its windows. The menu scene calls
// BuildLobbyScreens once, while it is being built, and shows the returned root as its serversUI
// when the login has settled (MenuManager::LoginSettled; the player id is MenuManager::PlayerID and
// the device's network service already carries the login ticket).
//
// Object names, for the bot and tests, are the constants below; each window is a child of the
// lobby's root, closed until its button opens it.
namespace ew {
class SceneObject;
}
namespace ew::game {
class InterstitialAds;
class MenuManager;
class MessageManager;
} // namespace ew::game

namespace ew::content {

inline constexpr const char* kLobbyRootName = "ServersUI";
inline constexpr const char* kServerRowsName = "Server Rows";
inline constexpr const char* kServerRowName = "Server Row";
inline constexpr const char* kCreateRoomOpenName = "Create Room";
inline constexpr const char* kCreateFormName = "Create Form";
inline constexpr const char* kRoomNameFieldName = "Room Name";
inline constexpr const char* kRoomPasswordFieldName = "Room Password";
inline constexpr const char* kMaxPlayersSliderName = "Max Players";
inline constexpr const char* kCreateButtonName = "Create";
inline constexpr const char* kPasswordWindowName = "Password Window";
inline constexpr const char* kPasswordFieldName = "Join Password";
inline constexpr const char* kJoinButtonName = "Join";
inline constexpr const char* kNicknameOpenName = "Change Nickname";
inline constexpr const char* kNicknameWindowName = "Nickname Window";
inline constexpr const char* kNicknameFieldName = "Nickname Field";
inline constexpr const char* kSearchOpenName = "Search";
inline constexpr const char* kSearchWindowName = "Search Window";
inline constexpr const char* kSearchFieldName = "Search Field";
inline constexpr const char* kRefreshButtonName = "Refresh";

// What the menu hands its lobby screens. Every reference lives as long as the menu scene.
struct MenuHost {
    // The menu's canvas (1280 x 720 reference units); the lobby may build anywhere under it.
    SceneObject& canvas;
    game::MenuManager& menu;
    game::MessageManager& messages;
    // On the menu's object: ask it for an interstitial before the 2 s wait into a room.
    game::InterstitialAds& ads;
    // A full-screen "loading" cover above the lobby, hidden; the lobby shows and hides it.
    SceneObject& loadingOverlay;
};

// Builds the lobby under host.canvas and returns its root, inactive: the menu opens it.
SceneObject& BuildLobbyScreens(const MenuHost& host);

} // namespace ew::content
