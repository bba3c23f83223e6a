#include "content/screens/PlayersScreen.h"

#include "content/screens/LobbyWidgets.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/frontend/ChatManager.h"
#include "game/frontend/PlayerListEntry.h"
#include "game/frontend/PlayersList.h"
#include "net/client/NetworkView.h"

namespace ew::content {

ObjectTemplate PlayerRowTemplate() {
    return ObjectTemplate{"UI/Player Row", "Player Row", [](SceneObject& root) {
                              EnsureRectNode(root).SetSizeDelta({480.f, game::PlayersList::kRowHeight});
                              root.AddComponent<LayoutElement>().SetPreferredHeight(game::PlayersList::kRowHeight - 2.f);
                              UiPanel(root, Color{0.2f, 0.22f, 0.25f, 0.9f});
                              auto& entry = root.AddComponent<game::PlayerListEntry>();
                              entry.nickname = Ref<Text>(UiLabel(root, "Nickname", "", {0.f, 0.5f}, {12.f, 0.f}, {300.f, 30.f}));
                              Text& host = UiLabel(root, "Host", "HOST", {1.f, 0.5f}, {-12.f, 0.f}, {90.f, 30.f}, 18.f,
                                                   TextAnchor::MiddleRight);
                              host.SetColor(kLobbyAccentColor);
                              entry.hostLabel = Ref<SceneObject>(host.GetObject());
                              entry.kickButton = Ref<Button>(UiButton(root, kKickButtonName, "Kick", {1.f, 0.5f}, {-6.f, 0.f},
                                                                      {90.f, 30.f}, Color{0.7f, 0.2f, 0.16f, 1.f}, 18.f));
                          }};
}

game::PlayersList& BuildPlayersScreen(SceneObject& uiRoot, game::ChatManager& chat) {
    SceneObject& root = UiFill(uiRoot, "Players");
    // Made with its view and list asleep, so the list wakes with every field set.
    root.SetActive(false);
    root.AddComponent<net::NetworkView>().SetSceneViewId(game::PlayersList::kSceneViewId);

    SceneObject& panel = UiNode(root, kPlayersPanelName, {0.5f, 0.5f}, {0.f, 20.f}, {520.f, 440.f});
    UiPanel(panel);
    Text& title = UiLabel(panel, "Server Title", "", {0.f, 1.f}, {16.f, -10.f}, {360.f, 36.f}, 24.f);
    Text& count = UiLabel(panel, "Players Count", "", {1.f, 1.f}, {-70.f, -10.f}, {90.f, 36.f}, 22.f, TextAnchor::MiddleRight);
    Button& close = UiButton(panel, "Players Close", "X", {1.f, 1.f}, {-10.f, -10.f}, {44.f, 36.f});
    SceneObject& view = UiNode(panel, "Players View", {0.5f, 1.f}, {0.f, -56.f}, {490.f, 370.f});
    view.AddComponent<RectMask>();
    SceneObject& rows = UiNode(view, kPlayersRowsName, {0.5f, 1.f}, {0.f, 0.f}, {480.f, 0.f});
    auto& layout = rows.AddComponent<VerticalLayoutGroup>();
    layout.SetSpacing(2.f);
    layout.SetControlChildWidth(true);
    auto& scroll = view.AddComponent<ScrollView>();
    scroll.SetContent(&EnsureRectNode(rows));
    scroll.SetHorizontal(false);
    panel.SetActive(false);

    auto& list = root.AddComponent<game::PlayersList>();
    list.chatManager = Ref<game::ChatManager>(chat);
    list.serverTitle = Ref<Text>(title);
    list.playersListParent = Ref<RectNode>(EnsureRectNode(rows));
    list.playerListEntry = PlayerRowTemplate();
    list.playersCount = Ref<Text>(count);

    // Left of the inventory button.
    Button& open = UiButton(root, kPlayersButtonName, "Players", {1.f, 1.f}, {-190.f, -24.f}, {130.f, 56.f},
                            Color{0.16f, 0.18f, 0.2f, 0.85f}, 22.f);
    Ref<SceneObject> panelRef(panel);
    open.onClick.AddListener([panelRef] {
        if (SceneObject* p = panelRef.Get()) p->SetActive(!p->ActiveSelf());
    });
    close.onClick.AddListener([panelRef] {
        if (SceneObject* p = panelRef.Get()) p->SetActive(false);
    });
    root.SetActive(true);
    return list;
}

} // namespace ew::content
