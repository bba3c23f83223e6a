/*
 * Builds the server lobby under the menu's canvas and connects its parts to one LobbyManager on
 * the root. The manager comes first, because the tabs, page buttons and windows all take a
 * reference to it; its own fields are then filled in as the matching widgets are made. Button
 * presses run through callbacks that hold a Ref and do nothing once their target is gone. The four
 * windows share the manager, and some also share the nickname label, the loading cover or the ads
 * object with it. The root is returned inactive.
 */
#include "content/screens/LobbyScreens.h"

#include "content/screens/LobbyWidgets.h"
#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/frontend/InterstitialAds.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/MessageManager.h"
#include "game/rooms/LobbyCreateRoom.h"
#include "game/rooms/LobbyManager.h"
#include "game/rooms/LobbyNicknameWindow.h"
#include "game/rooms/LobbyPasswordWindow.h"
#include "game/rooms/LobbyRoomEntry.h"
#include "game/rooms/LobbySearchWindow.h"

#include <functional>
#include <vector>

namespace ew::content {
namespace {

using namespace menu;

constexpr Color kRowColor{0.17f, 0.2f, 0.24f, 1.f};
constexpr Color kLobbyMuted{0.62f, 0.64f, 0.68f, 1.f};
constexpr Color kLock{0.95f, 0.55f, 0.22f, 1.f};
// Shared by the list view, the row holder and the rows, so that their widths agree. Centred in the
// root's 900 units it leaves 20 free on either side.
constexpr float kServerListWidth = 860.f;

// Calls `action` on the component while it lives.
template <typename T>
std::function<void()> On(T& component, void (T::*action)()) {
    // Fits only void methods without arguments. The tabs, which must pass a type number, write
    // their own lambda with the same check.
    return [ref = Ref<T>(component), action] {
        if (T* c = ref.Get()) (c->*action)();
    };
}

// Sets a fixed state rather than flipping it: the opening buttons pass true and the Close button
// false, so a repeated press changes nothing.
std::function<void()> Toggle(SceneObject& object, bool active) {
    return [ref = Ref<SceneObject>(object), active] {
        if (SceneObject* o = ref.Get()) o->SetActive(active);
    };
}

void BuildRow(SceneObject& root) {
    // Two units short of kRowHeight because the list's layout adds a spacing of 2 between rows:
    // the distance from one row's top to the next is then exactly kRowHeight. Change this height,
    // the preferred height below and the spacing together.
    EnsureRectNode(root).SetSizeDelta({kServerListWidth, game::LobbyManager::kRowHeight - 2.f});
    root.AddComponent<LayoutElement>().SetPreferredHeight(game::LobbyManager::kRowHeight - 2.f);
    Image& image = AddImage(root, "UI/Button", kRowColor);
    Button& button = root.AddComponent<Button>();
    button.SetTargetGraphic(&image);
    auto& entry = root.AddComponent<game::LobbyRoomEntry>();
    entry.button = Ref<Button>(button);
    // Names come from other players: shown as typed, never as markup.
    Text& name = Label(root, "Server Name", "", {0.f, 0.f}, {420.f, 30.f}, 20.f, TextAnchor::MiddleLeft);
    name.SetRichText(false);
    // The name and owner are pinned to the row's left edge and the slots and lock to its right
    // edge. The name takes 16 to 436, and the owner starts at 450. The slots reach 16 + 80 = 96 in
    // from the right, so the lock is set at 104 to clear them.
    Pin(name.GetObject(), {0.f, 0.5f}, {16.f, 0.f});
    Text& owner = Label(root, "Owner", "", {0.f, 0.f}, {220.f, 30.f}, 18.f, TextAnchor::MiddleLeft);
    owner.SetRichText(false);
    owner.SetColor(kLobbyMuted);
    Pin(owner.GetObject(), {0.f, 0.5f}, {450.f, 0.f});
    Text& slots = Label(root, "Slots", "", {0.f, 0.f}, {80.f, 30.f}, 20.f, TextAnchor::MiddleRight);
    Pin(slots.GetObject(), {1.f, 0.5f}, {-16.f, 0.f});
    Text& lock = Label(root, "Lock", "LOCKED", {0.f, 0.f}, {90.f, 30.f}, 16.f, TextAnchor::MiddleCenter);
    lock.SetColor(kLock);
    Pin(lock.GetObject(), {1.f, 0.5f}, {-104.f, 0.f});
    entry.serverName = Ref<Text>(name);
    entry.ownerName = Ref<Text>(owner);
    entry.slotInfo = Ref<Text>(slots);
    entry.protect = Ref<SceneObject>(lock.GetObject());
    lock.GetObject().SetActive(false);
}

// A closed window over the list, with a title and a close button.
SceneObject& SmallWindow(SceneObject& root, const std::string& name, const std::string& title, Vector2 size) {
    // The title and the close button are placed from the size, so they keep to the top edge and
    // the corner in any window. For 520 x 300 the title is at y 150 - 34 = 116 and the button at
    // (228, 118).
    SceneObject& window = Panel(root, name, {0.f, 0.f}, size, Color{0.13f, 0.15f, 0.19f, 0.98f});
    Label(window, "Title", title, {0.f, size.y * 0.5f - 34.f}, {size.x - 40.f, 40.f}, 24.f);
    TextButton(window, "Close", "X", {size.x * 0.5f - 32.f, size.y * 0.5f - 32.f}, {44.f, 40.f}, Toggle(window, false),
               kQuietButtonColor);
    // The window itself is still switched on at this point; each of the builders that call this
    // switches it off.
    return window;
}

Slider& PlayersSlider(SceneObject& parent, Vector2 position) {
    // The limits come from the form's own class, so the slider cannot offer a player count outside
    // the range declared there.
    return SliderBar(parent, kMaxPlayersSliderName, position, {300.f, 26.f}, static_cast<float>(game::LobbyCreateRoom::kMinPlayers),
                     static_cast<float>(game::LobbyCreateRoom::kMaxPlayers));
}

SceneObject& BuildCreateForm(SceneObject& root, game::LobbyManager& lobby, const MenuHost& host) {
    SceneObject& window = SmallWindow(root, kCreateFormName, "CREATE SERVER", {560.f, 420.f});
    auto& form = window.AddComponent<game::LobbyCreateRoom>();
    form.lobbyManager = Ref<game::LobbyManager>(lobby);
    Label(window, "Name Label", "Name", {-200.f, 110.f}, {120.f, 40.f}, 20.f, TextAnchor::MiddleLeft);
    form.serverName = Ref<InputField>(InputBox(window, kRoomNameFieldName, "Server name", {60.f, 110.f}, {380.f, 44.f}, 32));
    Label(window, "Players Label", "Players", {-200.f, 45.f}, {120.f, 40.f}, 20.f, TextAnchor::MiddleLeft);
    form.maxPlayersSlider = Ref<Slider>(PlayersSlider(window, {20.f, 45.f}));
    form.maxPlayersValue = Ref<Text>(Label(window, "Players Value", "4", {220.f, 45.f}, {60.f, 40.f}, 22.f));
    Label(window, "Password Label", "Password", {-200.f, -20.f}, {120.f, 40.f}, 20.f, TextAnchor::MiddleLeft);
    InputField& password = InputBox(window, kRoomPasswordFieldName, "none: open to all", {60.f, -20.f}, {380.f, 44.f}, 32);
    password.SetContentType(InputField::ContentType::Password);
    form.passwordField = Ref<InputField>(password);
    // The loading cover and the ads object are the same ones the manager gets, not copies for this
    // form, so a change to either is seen by both.
    form.loadingUI = Ref<SceneObject>(host.loadingOverlay);
    form.ads = Ref<game::InterstitialAds>(host.ads);
    TextButton(window, kCreateButtonName, "CREATE", {0.f, -140.f}, {240.f, 60.f}, On(form, &game::LobbyCreateRoom::StartServer));
    window.SetActive(false);
    return window;
}

// Returns the component and not the window object, because the manager keeps it as passwordWindow.
// No button built here opens this window, unlike the other three.
game::LobbyPasswordWindow& BuildPasswordWindow(SceneObject& root, game::LobbyManager& lobby) {
    SceneObject& window = SmallWindow(root, kPasswordWindowName, "PASSWORD", {520.f, 300.f});
    auto& prompt = window.AddComponent<game::LobbyPasswordWindow>();
    prompt.lobbyManager = Ref<game::LobbyManager>(lobby);
    InputField& field = InputBox(window, kPasswordFieldName, "The server's password", {0.f, 20.f}, {420.f, 44.f}, 32);
    field.SetContentType(InputField::ContentType::Password);
    prompt.passwordField = Ref<InputField>(field);
    TextButton(window, kJoinButtonName, "JOIN", {0.f, -90.f}, {220.f, 56.f}, On(prompt, &game::LobbyPasswordWindow::EnterToRoom));
    window.SetActive(false);
    return prompt;
}

SceneObject& BuildNicknameWindow(SceneObject& root, game::LobbyManager& lobby, Text& nicknameText) {
    SceneObject& window = SmallWindow(root, kNicknameWindowName, "NICKNAME", {520.f, 300.f});
    window.SetActive(false);
    auto& editor = window.AddComponent<game::LobbyNicknameWindow>();
    editor.lobbyManager = Ref<game::LobbyManager>(lobby);
    // The same label that the manager holds as its nicknameText, so the lobby has a single place
    // where the nickname is shown.
    editor.nicknameText = Ref<Text>(nicknameText);
    editor.nicknameField = Ref<InputField>(InputBox(window, kNicknameFieldName, "Your nickname", {0.f, 20.f}, {420.f, 44.f}, 20));
    // The window closes once a nickname is taken.
    TextButton(window, "Ok", "OK", {0.f, -90.f}, {220.f, 56.f}, [ref = Ref<game::LobbyNicknameWindow>(editor)] {
        game::LobbyNicknameWindow* w = ref.Get();
        if (!w) return;
        w->EnterNickname();
        // EnterNickname's result is not returned but read from inputAnimated, so this check has to
        // come after the call. If the flag is set, the window stays open for another try.
        if (!w->inputAnimated) w->GetObject().SetActive(false);
    });
    return window;
}

SceneObject& BuildSearchWindow(SceneObject& root, game::LobbyManager& lobby) {
    SceneObject& window = SmallWindow(root, kSearchWindowName, "SEARCH", {520.f, 300.f});
    window.SetActive(false);
    auto& search = window.AddComponent<game::LobbySearchWindow>();
    search.lobbyManager = Ref<game::LobbyManager>(lobby);
    search.searchField = Ref<InputField>(InputBox(window, kSearchFieldName, "Part of a server's name", {0.f, 20.f}, {420.f, 44.f}, 32));
    TextButton(window, "Find", "FIND", {0.f, -90.f}, {220.f, 56.f}, [ref = Ref<game::LobbySearchWindow>(search)] {
        game::LobbySearchWindow* w = ref.Get();
        if (!w) return;
        w->Search();
        // Works like the nickname window: Search runs first, and a set inputAnimated keeps the
        // window open.
        if (!w->inputAnimated) w->GetObject().SetActive(false);
    });
    return window;
}

// A tab button with its two counters under it.
Button& Tab(SceneObject& root, const std::string& name, const std::string& label, float x, game::LobbyManager& lobby, int type,
            Ref<Text>& servers, Ref<Text>& players) {
    // The type is captured by value, since the lambda outlives this call. Type 0 gets the
    // highlight colour at once, because MarkPressedTab recolours the tabs only on a press.
    Button& tab = TextButton(root, name, label, {x, 150.f}, {200.f, 44.f}, [ref = Ref<game::LobbyManager>(lobby), type] {
        if (game::LobbyManager* l = ref.Get()) l->SetDisplayServersType(type);
    }, type == 0 ? kButtonColor : kQuietButtonColor);
    // servers and players are the caller's own variables, here fields of the manager, so assigning
    // them connects the counters. They must be set before the colour calls below use them.
    servers = Ref<Text>(Label(root, name + " Servers", "- servers", {x, 116.f}, {200.f, 22.f}, 16.f));
    players = Ref<Text>(Label(root, name + " Players", "- players", {x, 96.f}, {200.f, 22.f}, 16.f));
    servers->SetColor(kLobbyMuted);
    players->SetColor(kLobbyMuted);
    return tab;
}

// The tab pressed last stands out.
void MarkPressedTab(const std::vector<Button*>& tabs) {
    // The listeners run long after the passed vector is gone, so each keeps its own copy of these
    // Refs and its own index.
    std::vector<Ref<Graphic>> looks;
    for (Button* tab : tabs) looks.emplace_back(tab->TargetGraphic());
    for (std::size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->onClick.AddListener([looks, i] {
            // A press on the second of three tabs gives index 1 the highlight and sets 0 and 2
            // back to the quiet colour. Each listener recolours the whole set, so no record of the
            // previous tab is needed.
            for (std::size_t k = 0; k < looks.size(); ++k)
                if (Graphic* g = looks[k].Get()) g->SetColor(k == i ? kButtonColor : kQuietButtonColor);
        });
}

} // namespace

SceneObject& BuildLobbyScreens(const MenuHost& host) {
    SceneObject& root = Panel(host.canvas, kLobbyRootName, {150.f, -30.f}, {900.f, 560.f});
    // Asleep while it is built: the lobby connects when it is first shown.
    root.SetActive(false);
    auto& lobby = root.AddComponent<game::LobbyManager>();
    lobby.menuManager = Ref<game::MenuManager>(host.menu);
    lobby.message = Ref<game::MessageManager>(host.messages);
    lobby.ads = Ref<game::InterstitialAds>(host.ads);
    lobby.loadingUI = Ref<SceneObject>(host.loadingOverlay);

    Label(root, "Title", "SERVERS", {-330.f, 240.f}, {200.f, 44.f}, 28.f, TextAnchor::MiddleLeft);
    Label(root, "Nickname Label", "Nickname:", {40.f, 240.f}, {140.f, 40.f}, 18.f, TextAnchor::MiddleRight).SetColor(kLobbyMuted);
    Text& nickname = Label(root, "Nickname", "", {190.f, 240.f}, {150.f, 40.f}, 20.f, TextAnchor::MiddleLeft);
    nickname.SetRichText(false);
    lobby.nicknameText = Ref<Text>(nickname);

    // Each call makes one tab and fills one pair of counters: all for type 0, free for 1 and priv
    // for 2. At 200 wide and 220 apart, the tabs have gaps of 20.
    MarkPressedTab({&Tab(root, "All Tab", "ALL", -320.f, lobby, 0, lobby.allServersStats, lobby.allPlayersStats),
                    &Tab(root, "Open Tab", "OPEN", -100.f, lobby, 1, lobby.freeServersStats, lobby.freePlayersStats),
                    &Tab(root, "Protected Tab", "PROTECTED", 120.f, lobby, 2, lobby.privServersStats, lobby.privPlayersStats)});
    TextButton(root, kRefreshButtonName, "REFRESH", {345.f, 150.f}, {170.f, 44.f}, On(lobby, &game::LobbyManager::RefreshServerList),
               kQuietButtonColor);

    // The list: rows in a masked, scrolling view.
    SceneObject& view = Node(root, "Servers View", {0.f, -90.f}, {kServerListWidth, 260.f});
    AddImage(view, "UI/Panel", Color{0.06f, 0.07f, 0.09f, 0.9f});
    // Clips the rows to the view's 260 units of height; without it a longer list would be drawn
    // over the page buttons below.
    view.AddComponent<RectMask>();
    // Pinned by its top centre and given no height, so the holder grows downwards from the view's
    // top edge and the first row stays at the top.
    SceneObject& rows = Pin(Node(view, kServerRowsName, {0.f, 0.f}, {kServerListWidth, 0.f}), {0.5f, 1.f}, {0.f, 0.f});
    auto& layout = rows.AddComponent<VerticalLayoutGroup>();
    layout.SetSpacing(2.f);
    layout.SetControlChildWidth(true);
    auto& scroll = view.AddComponent<ScrollView>();
    scroll.SetContent(&EnsureRectNode(rows));
    scroll.SetHorizontal(false);
    lobby.serversScrollRect = Ref<ScrollView>(scroll);
    lobby.serverListRect = Ref<RectNode>(EnsureRectNode(rows));
    // No row is made here. The template carries BuildRow, so rows can be created from it later, as
    // many as the list needs.
    lobby.serverEntryPrefab = ObjectTemplate{"UI/Server Row", kServerRowName, BuildRow};
    // This and the two messages below share the centre of the view, so only one should be active
    // at a time; at the start it is this one. They are children of the view and not of the row
    // holder, which keeps them out of the layout and still while the rows scroll.
    lobby.loadingIndicator = Ref<SceneObject>(Label(view, "Loading", "Looking for servers...", {0.f, 0.f}, {600.f, 40.f}, 22.f).GetObject());
    lobby.noServerFound = Ref<SceneObject>(Label(view, "No Server", "No server found. Create one!", {0.f, 0.f}, {600.f, 40.f}, 22.f).GetObject());
    lobby.noServerFound->SetActive(false);
    Text& failed = Label(view, "Connection Failed", "Cannot reach the servers. Press REFRESH to try again.", {0.f, 0.f},
                         {760.f, 40.f}, 22.f);
    failed.SetColor(Color{0.95f, 0.4f, 0.32f, 1.f});
    lobby.connectionFailed = Ref<SceneObject>(failed.GetObject());
    failed.GetObject().SetActive(false);

    // Pages and the range shown.
    Button& prev = TextButton(root, "Prev Page", "<", {-200.f, -245.f}, {70.f, 44.f}, On(lobby, &game::LobbyManager::PrevPage),
                              kQuietButtonColor);
    Button& next = TextButton(root, "Next Page", ">", {200.f, -245.f}, {70.f, 44.f}, On(lobby, &game::LobbyManager::NextPage),
                              kQuietButtonColor);
    prev.GetObject().SetActive(false);
    next.GetObject().SetActive(false);
    // The manager gets the objects rather than the Button components, so it can show or hide a
    // page button as a whole.
    lobby.prevPageButton = Ref<SceneObject>(prev.GetObject());
    lobby.nextPageButton = Ref<SceneObject>(next.GetObject());
    lobby.displayerServersCount = Ref<Text>(Label(root, "Range", "-", {0.f, -245.f}, {200.f, 40.f}, 20.f));

    // The windows, above the list.
    SceneObject& createForm = BuildCreateForm(root, lobby, host);
    lobby.passwordWindow = Ref<game::LobbyPasswordWindow>(BuildPasswordWindow(root, lobby));
    SceneObject& nicknameWindow = BuildNicknameWindow(root, lobby, nickname);
    SceneObject& searchWindow = BuildSearchWindow(root, lobby);
    lobby.roomCreateButton = Ref<Button>(TextButton(root, kCreateRoomOpenName, "CREATE SERVER", {-345.f, -245.f}, {170.f, 44.f},
                                                    Toggle(createForm, true)));
    lobby.searchButton = Ref<Button>(TextButton(root, kSearchOpenName, "SEARCH", {345.f, -245.f}, {170.f, 44.f},
                                                Toggle(searchWindow, true), kQuietButtonColor));
    TextButton(root, kNicknameOpenName, "CHANGE", {355.f, 240.f}, {150.f, 40.f}, Toggle(nicknameWindow, true), kQuietButtonColor);
    // Both buttons start disabled, and the manager has references through which to enable them.
    // The CHANGE button is not handed over and can be pressed from the start.
    lobby.roomCreateButton->SetInteractable(false);
    lobby.searchButton->SetInteractable(false);
    // The windows stay above every other part of the lobby.
    for (SceneObject* window : {&createForm, &lobby.passwordWindow->GetObject(), &nicknameWindow, &searchWindow})
        window->GetTransform().SetAsLastSibling();
    return root;
}

} // namespace ew::content
