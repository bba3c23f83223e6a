#include "content/screens/LobbyScreens.h"

#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"

namespace ew::content {

// The area beside the menu's column; the server list fills it.
SceneObject& BuildLobbyScreens(const MenuHost& host) {
    SceneObject& root = menu::Panel(host.canvas, "ServersUI", {150.f, -30.f}, {900.f, 560.f});
    menu::Label(root, "Title", "SERVERS", {0.f, 250.f}, {860.f, 40.f}, 26.f);
    root.SetActive(false);
    return root;
}

} // namespace ew::content
