#pragma once
// The hook where the menu builds its lobby: the server list and its windows. The menu scene calls
// BuildLobbyScreens once, while it is being built, and shows the returned root as its serversUI
// when the login has settled (MenuManager::LoginSettled; the player id is MenuManager::PlayerID and
// the device's network service already carries the login ticket).
namespace ew {
class SceneObject;
}
namespace ew::game {
class InterstitialAds;
class MenuManager;
class MessageManager;
} // namespace ew::game

namespace ew::content {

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
