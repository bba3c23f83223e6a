/*
 * Builds the menu scene and the offline scene, and carries a room or nickname asked for from
 * outside into the menu. The requests lie in a service on the App, so they outlast the scene that
 * was active when they were made, and each is taken once when its entry component starts.
 * NicknameEntry stores its name in the preferences, while RoomEntry waits for the login, connects,
 * joins the lobby and then asks for the room, moved along by network callbacks. BuildMenuScene
 * creates its canvas inactive, wires the components to one another through Refs and activates the
 * canvas last.
 */
#include "content/scenes/MenuScene.h"

#include "content/scenes/GameContent.h"
#include "content/screens/LobbyScreens.h"
#include "content/screens/MenuOverlays.h"
#include "content/screens/MenuWidgets.h"
#include "content/screens/SettingsScreen.h"
#include "content/screens/ShopScreen.h"
#include "content/showcase/IslandShowcase.h"
#include "engine/core/Core.h"
#include "engine/input/Utf8.h"
#include "engine/ui/Ui.h"
#include "game/frontend/AccountManager.h"
#include "game/frontend/InterstitialAds.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/MessageManager.h"
#include "game/frontend/MessageTemplate.h"
#include "game/frontend/PrivacyTerms.h"
#include "game/frontend/PrivacyTermsWindow.h"
#include "game/frontend/QuitOnEscapeOrBack.h"
#include "game/rooms/LobbyManager.h"
#include "game/rooms/MultiplayerConnector.h"
#include "services/device/DeviceServices.h"

namespace ew::content {
namespace {

using namespace menu;

// Held by the App rather than by a scene. An unset optional means nothing was asked, which differs
// from an empty string: an empty nickname still counts as a request and is turned down with a
// warning.
class RoomRequest final : public AppService {
public:
    std::optional<std::string> room;
    std::optional<std::string> nickname;
};

// Creates the service on first use, so neither the callers that ask nor the entries that take need
// to register it beforehand.
RoomRequest& RequestOf(App& app) {
    if (auto* request = app.Service<RoomRequest>()) return *request;
    return app.SetService(std::make_unique<RoomRequest>());
}

constexpr Color kBackdrop{0.07f, 0.09f, 0.11f, 1.f};
constexpr Color kBar{0.13f, 0.15f, 0.19f, 1.f};
constexpr Color kMenuEmber{0.95f, 0.55f, 0.22f, 1.f};

// One message box: title, text and a close button.
void BuildMessageBox(SceneObject& root) {
    EnsureRectNode(root).SetSizeDelta({560.f, 260.f});
    AddImage(root, "UI/Panel", kPanelColor);
    auto& box = root.AddComponent<game::MessageTemplate>();
    box.title = Ref<Text>(Label(root, "Title", "", {0.f, 90.f}, {520.f, 40.f}, 26.f));
    box.description = Ref<Text>(Label(root, "Description", "", {0.f, 10.f}, {520.f, 100.f}, 20.f));
    // The button gets no callback of its own here; the message component receives it by reference,
    // as it does the two empty texts.
    box.closeButton = Ref<Button>(TextButton(root, "Close", "OK", {0.f, -90.f}, {200.f, 56.f}, {}));
}

// The terms window, made when the terms are still to be accepted.
void BuildTermsWindow(SceneObject& root) {
    EnsureRectNode(root).Stretch();
    AddImage(root, "", Color{0.f, 0.f, 0.f, 0.7f});
    auto& window = root.AddComponent<game::PrivacyTermsWindow>();
    // While the terms are open the back key declines them, as the decline button does.
    root.AddComponent<game::QuitOnEscapeOrBack>();
    SceneObject& box = Panel(root, "Box", {0.f, 0.f}, {720.f, 420.f});
    Label(box, "Title", "TERMS OF USE AND PRIVACY", {0.f, 160.f}, {680.f, 44.f}, 28.f);
    Label(box, "Text",
          "To play Emberwild online you accept our terms of use and privacy policy. "
          "Your device signs in to the game service with its identifier.",
          {0.f, 60.f}, {640.f, 110.f}, 20.f);
    // The callbacks below copy this Ref and test it before use, so a tap that arrives after the
    // window is gone does nothing.
    const Ref<game::PrivacyTermsWindow> ref(window);
    TextButton(box, "Terms", "TERMS OF USE", {-160.f, -40.f}, {280.f, 50.f}, [ref] {
        if (ref) ref->OpenURL(kTermsUrl);
    }, kQuietButtonColor);
    TextButton(box, "Privacy", "PRIVACY POLICY", {160.f, -40.f}, {280.f, 50.f}, [ref] {
        if (ref) ref->OpenURL(kPrivacyUrl);
    }, kQuietButtonColor);
    TextButton(box, "Accept", "ACCEPT", {-160.f, -140.f}, {280.f, 60.f}, [ref] {
        if (ref) ref->AcceptTerms();
    });
    TextButton(box, "Decline", "DECLINE", {160.f, -140.f}, {280.f, 60.f}, [ref] {
        if (ref) ref->Exit();
    }, kQuietButtonColor);
}

// A centred window with a title, a text and one button.
SceneObject& NoticeWindow(SceneObject& parent, const std::string& name, const std::string& title, const std::string& text,
                          const std::string& button, std::function<void()> onClick) {
    // Comes back inactive. The caller keeps the returned object and hands it to whatever decides
    // when to show it.
    SceneObject& window = Panel(parent, name, {0.f, 0.f}, {560.f, 260.f});
    Label(window, "Title", title, {0.f, 90.f}, {520.f, 40.f}, 26.f);
    Label(window, "Text", text, {0.f, 15.f}, {520.f, 80.f}, 20.f);
    TextButton(window, "Button", button, {0.f, -85.f}, {240.f, 56.f}, std::move(onClick));
    window.SetActive(false);
    return window;
}

} // namespace

// A second request made before the menu takes the first one replaces it; there is no queue.
void RequestRoom(App& app, std::string roomName) { RequestOf(app).room = std::move(roomName); }

// Returns a copy and leaves the request in place. Only the start of a RoomEntry clears it.
std::optional<std::string> PendingRoom(App& app) { return RequestOf(app).room; }

void RequestNickname(App& app, std::string nickname) { RequestOf(app).nickname = std::move(nickname); }

void NicknameEntry::Start() {
    RoomRequest& request = RequestOf(GetApp());
    if (!request.nickname) return;
    // Moving the text out leaves the optional set, so the reset on the next line is what makes the
    // request count only once.
    const std::string nickname = std::move(*request.nickname);
    request.nickname.reset();
    // The request is already cleared here, so a refused nickname is not tried again on the next
    // visit to the menu.
    if (nickname.empty() || !utf8::IsValid(nickname)) {
        GetLog().Warning("[NicknameEntry] - The nickname asked for is {}; the lobby keeps its own",
                         nickname.empty() ? "empty" : "not UTF-8 text");
        return;
    }
    Preferences& prefs = GetApp().Prefs();
    // Written under the lobby's own key, so the lobby finds it as if the player had typed it. This
    // has to happen before the lobby first reads that key.
    prefs.SetString(game::LobbyManager::kNicknameKey, nickname);
    prefs.Save();
}

void RoomEntry::Start() {
    RoomRequest& request = RequestOf(GetApp());
    // A name set on the component beforehand wins over the device's request. The request is
    // dropped either way, so it cannot pull the device into a room on a later return to the menu.
    if (roomName.empty() && request.room) roomName = *request.room;
    request.room.reset();
    // With no room wanted m_Waiting stays false, and LateUpdate leaves at once on every frame.
    if (roomName.empty()) return;
    if (!Network()) {
        GetLog().Warning("[RoomEntry] - No room service on this device; staying in the menu");
        return;
    }
    // With a game backend the greeting carries the login's id and ticket: wait for the login's
    // answer. After a failed login the device tries with the id it has; a room service that
    // checks tickets then refuses it and says why.
    auto* device = services::DeviceServices::Of(GetApp());
    // Without a backend m_Menu stays empty, and LateUpdate then connects without waiting for a
    // login.
    if (device && device->Backend()) m_Menu = Ref<game::MenuManager>(game::MenuManager::Find(GetApp()));
    m_Waiting = true;
}

// Polls until the login has answered, then starts the way in exactly once. After that the network
// callbacks carry it on through Enter.
void RoomEntry::LateUpdate() {
    if (!m_Waiting) return;
    // If the menu manager is gone by now the Ref yields null, and the entry goes on without its
    // login.
    if (game::MenuManager* menu = m_Menu.Get()) {
        if (!menu->LoginAnswered()) return;
        // Set before connecting, because the connection introduces the device under this id. After
        // a login without an id the service keeps the one it had.
        if (!menu->PlayerID.empty()) Network()->SetUserId(menu->PlayerID);
    }
    m_Waiting = false;
    // On a connection that is already up there is nothing to wait for, so Enter is called
    // directly. Otherwise Connect leads to OnConnectedToMaster, which calls it.
    if (Network()->IsConnectedAndReady()) Enter();
    else game::MultiplayerConnector::Instance(GetApp()).Connect();
}

// This first call usually finds the device outside the lobby and only asks to join it; the call
// from OnJoinedLobby then goes on to the room.
void RoomEntry::OnConnectedToMaster() { Enter(); }

void RoomEntry::OnJoinedLobby() { Enter(); }

void RoomEntry::OnConnectionFailed(net::DisconnectCause) {
    // The callback also reaches an entry that was never asked for a room, and that one stays
    // silent.
    if (roomName.empty()) return;
    GetLog().Warning("[RoomEntry] - Room '{}': {}", roomName, Network()->Failure());
}

// Can be called at any stage: it does the next step that is possible and returns. Connected but
// outside the lobby, it asks for the lobby at most; inside the lobby, it asks for the room.
void RoomEntry::Enter() {
    // m_Asked is not set back, so one entry sends at most one room request in its life, even if
    // the room is refused.
    if (m_Asked || roomName.empty()) return;
    net::NetworkService* network = Network();
    if (!network || !network->IsConnectedAndReady() || network->InRoom()) return;
    // A lobby join that reached the service after the room's would be refused there. The lobby
    // screen, when it is up, joins the lobby itself on connecting.
    if (!network->InLobby()) {
        const game::LobbyManager* lobby = game::LobbyManager::Find(GetApp());
        // An active lobby screen sends this join itself, and a second one from here would double
        // it. In both cases OnJoinedLobby brings control back to Enter.
        if (!lobby || !lobby->IsActiveAndEnabled()) network->JoinLobby(game::MultiplayerConnector::Lobby());
        return;
    }
    // Set before the request goes out, so a request that cannot be sent is not repeated by a later
    // callback either.
    m_Asked = true;
    net::RoomOptions options;
    options.maxPlayers = kRoomMaxPlayers;
    options.lobby = game::MultiplayerConnector::Lobby();
    GetLog().Info("[RoomEntry] - Entering room '{}'", roomName);
    // A false result means that nothing was sent. A refusal by the service comes later, through
    // the two failure callbacks below.
    if (!network->JoinOrCreateRoom(roomName, options))
        GetLog().Warning("[RoomEntry] - Room '{}': the request could not be sent", roomName);
}

// This and the join failure below only log. Since m_Asked stays set, the device remains in the
// menu and does not try the room again.
void RoomEntry::OnCreateRoomFailed(std::int32_t code, const std::string& message) {
    GetLog().Warning("[RoomEntry] - Room '{}' could not be created ({}): {}", roomName, code, message);
}

void RoomEntry::OnJoinRoomFailed(std::int32_t code, const std::string& message) {
    GetLog().Warning("[RoomEntry] - Room '{}' could not be joined ({}): {}", roomName, code, message);
}

// Gives null when the active scene holds no room entry, so callers must test the result.
RoomEntry* FindRoomEntry(App& app) { return app.Scenes().ActiveScene().FindFirstComponent<RoomEntry>(); }

// The order of creation matters twice: the terms and nickname components come before the lobby
// that reads the store, and children of the root created later are drawn over earlier ones.
void BuildMenuScene(Scene& scene) {
    // Asleep until every reference is set; everything wakes together at the end.
    SceneObject& root = scene.CreateObject(kMenuCanvasName);
    root.SetActive(false);
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetReferenceResolution({1280.f, 720.f});
    AddImage(FullNode(root, "Backdrop"), "", kBackdrop, false);

    // The terms check runs first: its one-time reset comes before anything reads the store.
    SceneObject& termsObject = FullNode(root, "PrivacyTerms");
    auto& terms = termsObject.AddComponent<game::PrivacyTerms>();
    terms.appVersion = game::MultiplayerConnector::kAppVersion;
    terms.privacyTermsWindow = ObjectTemplate{kTermsWindowName, kTermsWindowName, BuildTermsWindow};

    // After the reset and before the lobby first reads it.
    FullNode(root, "Nickname").AddComponent<NicknameEntry>();

    SceneObject& menuObject = FullNode(root, "MainMenu");
    auto& ads = menuObject.AddComponent<game::InterstitialAds>();
    auto& manager = menuObject.AddComponent<game::MenuManager>();
    manager.version = kBuildVersion;
    manager.storeUrl = kStoreUrl;
    const Ref<game::MenuManager> menuRef(manager);
    // Turns a MenuManager method into a button callback. The inner lambda copies both the Ref and
    // the method pointer, since this helper is gone once the scene is built, and it does nothing
    // when the manager no longer exists.
    auto call = [menuRef](void (game::MenuManager::*action)()) {
        return [menuRef, action] {
            if (game::MenuManager* m = menuRef.Get()) (m->*action)();
        };
    };

    // The main panel: the menu's column of buttons at the left.
    SceneObject& mainUI = Panel(root, "MainUI", {-490.f, -30.f}, {260.f, 560.f});
    Label(mainUI, "Title", "MENU", {0.f, 245.f}, {220.f, 40.f}, 24.f).SetColor(kMenuEmber);
    TextButton(mainUI, "Offline", "OFFLINE ISLAND", {0.f, 160.f}, {220.f, 60.f}, call(&game::MenuManager::PlayOnline));
    TextButton(mainUI, "Settings", "SETTINGS", {0.f, 85.f}, {220.f, 60.f}, call(&game::MenuManager::Settings),
               kQuietButtonColor);
    TextButton(mainUI, "Exit", "EXIT", {0.f, 10.f}, {220.f, 60.f}, call(&game::MenuManager::Exit), kQuietButtonColor);
    Button& fb = TextButton(mainUI, "Facebook", "FACEBOOK", {0.f, -180.f}, {220.f, 50.f}, [menuRef] {
        if (menuRef) menuRef->OpenURL(kFacebookUrl);
    }, Color{0.23f, 0.35f, 0.6f, 1.f});
    // Takes the same place as the Facebook button, so only one of the two should be active at a
    // time. This one starts hidden, and the manager is given both.
    Button& vk = TextButton(mainUI, "VK", "VK", {0.f, -180.f}, {220.f, 50.f}, [menuRef] {
        if (menuRef) menuRef->OpenURL(kVkUrl);
    }, Color{0.3f, 0.46f, 0.65f, 1.f});
    vk.GetObject().SetActive(false);
    Text& accountLog = Label(mainUI, "PlatformLog", "", {0.f, -245.f}, {230.f, 60.f}, 11.f, TextAnchor::LowerLeft);
    accountLog.SetColor(Color{0.6f, 0.62f, 0.66f, 1.f});

    // The top bar: the game's name and who is playing.
    SceneObject& topPanel = Panel(root, "TopPanel", {0.f, 325.f}, {1280.f, 70.f}, kBar);
    Label(topPanel, "Title", "EMBERWILD", {-470.f, 0.f}, {320.f, 60.f}, 34.f).SetColor(kMenuEmber);
    BuildMenuWallet(root, topPanel);
    topPanel.SetActive(false);

    // The settings panel and its control layout editor; the settings apply from the menu's start.
    const SettingsScreen settings = BuildSettingsScreen(root, menuObject, call(&game::MenuManager::Menu));

    SceneObject& loading = Label(root, "LoadingIndicator", "Signing in...", {150.f, -30.f}, {600.f, 60.f}, 28.f)
                               .GetObject();
    SceneObject& errorWindow = NoticeWindow(root, "ErrorWindow", "LOGIN FAILED",
                                            "The game service cannot be reached.\nCheck your Internet connection.",
                                            "RETRY", call(&game::MenuManager::ReconnectService));
    SceneObject& updateWindow = NoticeWindow(root, "UpdateWindow", "UPDATE AVAILABLE",
                                             "A newer version of Emberwild is out.", "GET UPDATE",
                                             call(&game::MenuManager::GetUpdate));

    // The lobby sits above the main panel and below every window.
    SceneObject& overlay = FullNode(root, "LoadingUI");
    AddImage(overlay, "", Color{0.f, 0.f, 0.f, 0.8f});
    Label(overlay, "Text", "LOADING...", {0.f, 0.f}, {600.f, 80.f}, 40.f);
    overlay.SetActive(false);

    // This object stays active and carries the manager, while the child that holds the boxes is
    // switched off. Hiding the boxes therefore does not put the manager to sleep.
    SceneObject& messages = FullNode(root, "Messages");
    auto& messageManager = messages.AddComponent<game::MessageManager>();
    SceneObject& stack = FullNode(messages, "Boxes");
    // The dimming goes with the boxes: while none is open the menu under it takes the taps.
    AddImage(stack, "", Color{0.f, 0.f, 0.f, 0.45f});
    messageManager.messageRect = Ref<SceneObject>(stack);
    messageManager.messageTemplate = ObjectTemplate{"MessageBox", "MessageBox", BuildMessageBox};
    stack.SetActive(false);

    SceneObject& servers = BuildLobbyScreens(MenuHost{root, manager, messageManager, ads, overlay});
    // Drawn below the windows, the overlay and the message boxes.
    servers.GetTransform().SetSiblingIndex(topPanel.GetTransform().GetSiblingIndex() + 1);
    servers.SetActive(false);

    auto& account = menuObject.AddComponent<game::AccountManager>();
    account.debugText = Ref<Text>(accountLog);

    manager.mainUI = Ref<SceneObject>(mainUI);
    manager.serversUI = Ref<SceneObject>(servers);
    manager.settingsUI = Ref<SceneObject>(*settings.panel);
    manager.fbButon = Ref<SceneObject>(fb.GetObject());
    manager.vkButon = Ref<SceneObject>(vk.GetObject());
    manager.message = Ref<game::MessageManager>(messageManager);
    manager.topPanel = Ref<SceneObject>(topPanel);
    manager.updateWindow = Ref<SceneObject>(updateWindow);
    manager.errorWindow = Ref<SceneObject>(errorWindow);
    manager.loadingIndicator = Ref<SceneObject>(loading);
    terms.mainMenuWindow = Ref<SceneObject>(mainUI);
    // The terms window goes above the menu's windows.
    terms.windowParent = Ref<SceneObject>(FullNode(root, "TermsLayer"));

    BuildMenuOverlays(root);

    // Stands on its own object outside the canvas, so hiding the canvas does not stop its waiting
    // in LateUpdate.
    scene.CreateObject("Room Entry").AddComponent<RoomEntry>();
    // From here on the components under the canvas may run, so every reference they need has to be
    // set above this line.
    root.SetActive(true);
}

// The preview builds its own objects; the button here gets a separate canvas, again kept inactive
// until it is complete.
void BuildOfflineScene(Scene& scene) {
    BuildIslandShowcase(scene);
    SceneObject& root = scene.CreateObject("OfflineUI");
    root.SetActive(false);
    // The raised sorting order draws the button over canvases with a lower one.
    root.AddComponent<Canvas>().SetSortingOrder(10);
    SceneObject& corner = Node(root, "Corner", {0.f, 0.f}, {160.f, 56.f});
    RectNode& node = EnsureRectNode(corner);
    // Both anchors sit on the top left corner, so the button keeps its distance from that corner
    // on screens of other proportions.
    node.SetAnchors({0.f, 1.f}, {0.f, 1.f});
    node.SetAnchoredPosition({100.f, -110.f});
    App& app = scene.GetApp();
    // Captures the App and not the scene, because loading the menu replaces the scene this button
    // belongs to.
    TextButton(corner, "Menu", "MENU", {0.f, 0.f}, {160.f, 56.f}, [&app] {
        app.Scenes().LoadScene(game::MultiplayerConnector::kMenuScene);
    }, kQuietButtonColor);
    root.SetActive(true);
}

} // namespace ew::content
