/*
 * Builds the players panel, its scrolling row area and the button that toggles it, then wires them
 * into the list component. The root is kept inactive while the network view and the list are added
 * and filled, and is activated last. The list sits on the root and not on the panel, so closing
 * the panel leaves it active. Rows come from a template whose parts are handed to an entry
 * component.
 */
#include "content/screens/PlayersScreen.h"

#include "content/screens/LobbyWidgets.h"
#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/frontend/ChatManager.h"
#include "game/frontend/PlayerListEntry.h"
#include "game/frontend/PlayersList.h"
#include "net/client/NetworkView.h"

namespace ew::content {

using namespace menu;

ObjectTemplate PlayerRowTemplate() {
    return ObjectTemplate{"UI/Player Row", "Player Row", [](SceneObject& root) {
                              // Two units short of the row height, which the layout's spacing of 2
                              // makes up, so rows repeat at exactly kRowHeight. Change the two
                              // together.
                              EnsureRectNode(root).SetSizeDelta({480.f, game::PlayersList::kRowHeight - 2.f});
                              // Gives the vertical layout the same height that the node has.
                              root.AddComponent<LayoutElement>().SetPreferredHeight(game::PlayersList::kRowHeight - 2.f);
                              AddImage(root, "UI/Panel", Color{0.2f, 0.22f, 0.25f, 0.9f});
                              auto& entry = root.AddComponent<game::PlayerListEntry>();
                              Text& name = Label(root, "Nickname", "", {0.f, 0.f}, {300.f, 30.f}, 20.f, TextAnchor::MiddleLeft);
                              name.SetRichText(false); // a player's own text, never markup
                              Pin(name.GetObject(), {0.f, 0.5f}, {12.f, 0.f});
                              entry.nickname = Ref<Text>(name);
                              Text& host = Label(root, "Host", "HOST", {0.f, 0.f}, {90.f, 30.f}, 18.f, TextAnchor::MiddleRight);
                              host.SetColor(Color{0.95f, 0.55f, 0.22f, 1.f});
                              Pin(host.GetObject(), {1.f, 0.5f}, {-12.f, 0.f});
                              entry.hostLabel = Ref<SceneObject>(host.GetObject());
                              // Made without a click action; the entry receives the button below.
                              // It is pinned to the same right end of the row as the host marker.
                              Button& kick = TextButton(root, kKickButtonName, "Kick", {0.f, 0.f}, {90.f, 30.f}, {},
                                                        Color{0.7f, 0.2f, 0.16f, 1.f});
                              Pin(kick.GetObject(), {1.f, 0.5f}, {-6.f, 0.f});
                              entry.kickButton = Ref<Button>(kick);
                          }};
}

game::PlayersList& BuildPlayersScreen(SceneObject& uiRoot, game::ChatManager& chat) {
    SceneObject& root = FullNode(uiRoot, "Players");
    // Made with its view and list asleep, so the list wakes with every field set.
    root.SetActive(false);
    // The id is set while the root is asleep, so the view has it when it wakes.
    root.AddComponent<net::NetworkView>().SetSceneViewId(game::PlayersList::kSceneViewId);

    SceneObject& panel = Panel(root, kPlayersPanelName, {0.f, 20.f}, {520.f, 440.f});
    Text& title = Label(panel, "Server Title", "", {0.f, 0.f}, {360.f, 36.f}, 24.f, TextAnchor::MiddleLeft);
    // The server's title is shown literally, so tags in it have no effect.
    title.SetRichText(false);
    Pin(title.GetObject(), {0.f, 1.f}, {16.f, -10.f});
    Text& count = Label(panel, "Players Count", "", {0.f, 0.f}, {90.f, 36.f}, 22.f, TextAnchor::MiddleRight);
    // The close button takes the 10 to 54 units from the right edge, so the count ends 16 units to
    // its left.
    Pin(count.GetObject(), {1.f, 1.f}, {-70.f, -10.f});
    const Ref<SceneObject> panelRef(panel);
    Button& close = TextButton(panel, "Players Close", "X", {0.f, 0.f}, {44.f, 36.f}, [panelRef] {
        if (SceneObject* p = panelRef.Get()) p->SetActive(false);
    }, kQuietButtonColor);
    Pin(close.GetObject(), {1.f, 1.f}, {-10.f, -10.f});
    // Node centres the view and Pin then moves it to the top centre. It starts 56 below the
    // panel's top, under the title line, and its 370 units end 14 above the bottom.
    SceneObject& view = Pin(Node(panel, "Players View", {0.f, 0.f}, {490.f, 370.f}), {0.5f, 1.f}, {0.f, -56.f});
    // Clips the rows that are scrolled out of the view.
    view.AddComponent<RectMask>();
    // Starts with no height and is pinned by its top edge, so whatever height it gains extends
    // downwards from the first row.
    SceneObject& rows = Pin(Node(view, kPlayersRowsName, {0.f, 0.f}, {480.f, 0.f}), {0.5f, 1.f}, {0.f, 0.f});
    auto& layout = rows.AddComponent<VerticalLayoutGroup>();
    layout.SetSpacing(2.f);
    layout.SetControlChildWidth(true);
    auto& scroll = view.AddComponent<ScrollView>();
    scroll.SetContent(&EnsureRectNode(rows));
    scroll.SetHorizontal(false);
    // Closes the panel alone; the open button is a child of the root and stays in reach.
    panel.SetActive(false);

    auto& list = root.AddComponent<game::PlayersList>();
    list.chatManager = Ref<game::ChatManager>(chat);
    list.serverTitle = Ref<Text>(title);
    list.playersListParent = Ref<RectNode>(EnsureRectNode(rows));
    list.playerListEntry = PlayerRowTemplate();
    list.playersCount = Ref<Text>(count);

    // Left of the inventory button.
    Button& open = TextButton(root, kPlayersButtonName, "Players", {0.f, 0.f}, {130.f, 56.f}, [panelRef] {
        // The same button opens and closes the panel, going by its present state.
        if (SceneObject* p = panelRef.Get()) p->SetActive(!p->ActiveSelf());
    }, Color{0.16f, 0.18f, 0.2f, 0.85f});
    // Spans 190 to 320 units from the right edge, which leaves 16 before the map button at 336.
    Pin(open.GetObject(), {1.f, 1.f}, {-190.f, -24.f});
    root.SetActive(true);
    return list;
}

} // namespace ew::content
