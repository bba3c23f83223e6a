/*
 * Runs the server browser: it connects to the room service, shows the rooms by tab and page, and
 * joins the chosen one. Service callbacks carry it forward: OnEnable or RefreshServerList starts a
 * connection, OnConnectedToMaster enters the lobby, OnJoinedLobby enables the buttons and
 * OnRoomListUpdate draws the list. Drawing sets roomListReceived, and further updates leave the
 * rows alone until a refresh or Disconnect clears it. SetServersList must run before the two
 * display methods, which read the lists it caches. Joins wait in a single routine, m_Join, and the
 * failure paths take the loading overlay down.
 */
#include "game/rooms/LobbyManager.h"

#include "engine/core/Core.h"
#include "engine/input/Utf8.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/frontend/InterstitialAds.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/MessageManager.h"
#include "game/rooms/LobbyPasswordWindow.h"
#include "game/rooms/LobbyRoomEntry.h"
#include "game/rooms/MultiplayerConnector.h"

#include <algorithm>
#include <cctype>

namespace ew::game {
namespace {

void SetLobbyObjectActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.Get()) o->SetActive(active);
}

void SetLobbyText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.Get()) t->SetText(text);
}

// Works byte by byte, through unsigned char because std::tolower is undefined for other negative
// values. In the default C locale only A to Z change, so accented letters still have to match in
// case.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// The first call creates the counters and hands them to the app; later calls find that same
// object.
LobbyCounters& LobbyCounters::Of(App& app) {
    if (auto* counters = app.Service<LobbyCounters>()) return *counters;
    return app.SetService(std::make_unique<LobbyCounters>());
}

LobbyManager* LobbyManager::Find(App& app) { return app.Scenes().ActiveScene().FindFirstComponent<LobbyManager>(true); }

// ---- showing the screen

void LobbyManager::OnEnable() {
    net::NetworkBehaviour::OnEnable();
    net::NetworkService* service = Network();
    if (!service) {
        GetLog().Warning("[LobbyManager] - No room service on this device; the server list stays empty");
        ShowConnectionFailed();
        return;
    }
    service->SetOfflineMode(false);
    // Three cases: a connected client outside the lobby joins it now; one in the lobby or still
    // connecting is left to the callbacks; a disconnected one starts a connection.
    if (service->State() != net::ClientState::Disconnected) {
        if (service->IsConnectedAndReady() && !service->InLobby()) service->JoinLobby(MultiplayerConnector::Lobby());
    } else {
        // The user id is given before the connection starts, so that it is already set when
        // connecting.
        if (MenuManager* menu = menuManager.Get(); menu && !menu->PlayerID.empty()) service->SetUserId(menu->PlayerID);
        ConnectToService();
    }

    Preferences& prefs = GetApp().Prefs();
    std::string nick;
    if (prefs.HasKey(kNicknameKey)) nick = prefs.GetString(kNicknameKey);
    // A missing key also leads to a new nickname below, but without the warning, since a first
    // start is no fault.
    if (prefs.HasKey(kNicknameKey) && (nick.empty() || !utf8::IsValid(nick))) {
        GetLog().Warning("[LobbyManager] - The stored nickname is {}; a new one is made", nick.empty() ? "empty" : "not UTF-8 text");
        nick.clear();
    }
    if (nick.empty()) {
        // The generated name, such as "Player4821", is saved at once so that the next start finds
        // it again.
        nick = fmt::format("Player{}", GetApp().GetRandom().Range(1000, 9999));
        prefs.SetString(kNicknameKey, nick);
        prefs.Save();
    }
    service->SetNickname(nick);
    SetLobbyText(nicknameText, nick);
}

void LobbyManager::ConnectToService() {
    MultiplayerConnector::Instance(GetApp()).Connect();
    // A connection that could not even start calls nothing back: the list says so itself.
    if (net::NetworkService* service = Network(); service && service->State() == net::ClientState::Disconnected) {
        GetLog().Warning("[LobbyManager] - The connection to the room service did not start: {}", service->Failure());
        ShowConnectionFailed();
    }
}

// The saved preference, the service and the label change together; Nickname() reads the label
// back, so leaving it out would give other code the old name.
void LobbyManager::ChangeNickname(const std::string& nick) {
    Preferences& prefs = GetApp().Prefs();
    prefs.SetString(kNicknameKey, nick);
    prefs.Save();
    if (net::NetworkService* service = Network()) service->SetNickname(nick);
    SetLobbyText(nicknameText, nick);
}

// LobbyCreateRoom writes this into the room's owner property; without a label the owner is an
// empty string.
std::string LobbyManager::Nickname() const {
    const Text* t = nicknameText.Get();
    return t ? t->GetText() : std::string();
}

// ---- service callbacks

void LobbyManager::OnConnectedToMaster() {
    if (net::NetworkService* service = Network()) service->JoinLobby(MultiplayerConnector::Lobby());
}

void LobbyManager::OnJoinedLobby() { SetControlsUsable(true); }

void LobbyManager::OnRoomListUpdate(const std::vector<net::RoomListing>& rooms) {
    LobbyCounters& counters = LobbyCounters::Of(GetApp());
    // Counted before the early return, so updates that are not drawn count too: lists of 3, 7 and
    // 5 rooms leave 7.
    counters.mostRoomsListed = std::max(counters.mostRoomsListed, static_cast<int>(rooms.size()));
    // Drawing again on each update would throw the player's scroll position back to the top, as
    // DisplayServersList does.
    if (roomListReceived) return;
    SetServersList();
    DisplayServersStats();
    DisplayServersList();
}

// Serves a missing service, a connection that did not start and one that failed later. It leaves
// the loading overlay alone, which OnConnectionFailed lowers itself.
void LobbyManager::ShowConnectionFailed() {
    SetLobbyObjectActive(loadingIndicator, false);
    SetLobbyObjectActive(connectionFailed, true);
    SetControlsUsable(false);
    ClearRows();
}

void LobbyManager::OnConnectionFailed(net::DisconnectCause) {
    ShowConnectionFailed();
    // A join that was waiting on this connection will not come: nothing may stay covered.
    ShowLoading(false);
}

void LobbyManager::OnDisconnected(net::DisconnectCause cause) {
    // These two are hidden for every cause, so they come before the early return for a requested
    // disconnect.
    ShowLoading(false);
    SetLobbyObjectActive(noServerFound, false);
    // Asking to disconnect (the lobby's own Disconnect) is no failure.
    if (cause == net::DisconnectCause::DisconnectByClientLogic) return;
    SetLobbyObjectActive(connectionFailed, true);
    if (MessageManager* box = message.Get()) box->ShowMessage("CONNECTION FAILED", std::string(net::DisconnectCauseName(cause)));
}

// The overlay goes down first, so that the message is not left behind a covered screen.
void LobbyManager::EnteringFailed(const std::string& text) {
    ShowLoading(false);
    if (MessageManager* box = message.Get()) box->ShowMessage("CONNECTION FAILED", "Error: " + text);
    else GetLog().Warning("[LobbyManager] - CONNECTION FAILED: Error: {}", text);
}

void LobbyManager::OnJoinRoomFailed(std::int32_t code, const std::string& text) {
    // A wrong password blinks the window it was typed in, as a mistyped one does.
    if (code == static_cast<std::int32_t>(net::ErrorCode::WrongPassword))
        if (LobbyPasswordWindow* window = passwordWindow.Get(); window && window->GetObject().ActiveInHierarchy()) {
            // Only for a password window that is on screen; with it closed, the same error code
            // goes on to the message box.
            ShowLoading(false);
            window->FieldError();
            return;
        }
    EnteringFailed(text);
}

void LobbyManager::OnCreateRoomFailed(std::int32_t, const std::string& text) { EnteringFailed(text); }

// ---- the list

void LobbyManager::RefreshServerList() {
    SetLobbyObjectActive(loadingIndicator, true);
    // Cleared before the state is looked at: if the client is still connecting, the next room list
    // update must be allowed to draw.
    roomListReceived = false;
    net::NetworkService* service = Network();
    if (!service) return;
    const net::ClientState state = service->State();
    // The indicator stays on here, and OnRoomListUpdate turns it off when the list arrives.
    if (state == net::ClientState::Connecting || state == net::ClientState::Initialising) return;
    if (state != net::ClientState::Disconnected) {
        currentPage = 0;
        SetServersList();
        DisplayServersStats();
        DisplayServersList();
        return;
    }
    // Old notices go before the attempt, because ConnectToService may put the failure notice
    // straight back up.
    SetLobbyObjectActive(noServerFound, false);
    SetLobbyObjectActive(connectionFailed, false);
    ConnectToService();
}

void LobbyManager::SetServersList() {
    const net::NetworkService* service = Network();
    // A copy of the service's list, so paging, tabs and search work on one unchanging set of rooms
    // until the next call. Without a service all three lists end up empty.
    allRoomsList = service ? service->RoomList() : std::vector<net::RoomListing>{};
    freeRoomsList.clear();
    privRoomsList.clear();
    // Each room lands in exactly one of the two lists, in the order of the full list.
    for (const net::RoomListing& room : allRoomsList) (IsProtectedRoom(room) ? privRoomsList : freeRoomsList).push_back(room);
}

void LobbyManager::DisplayServersStats() {
    auto fill = [](const std::vector<net::RoomListing>& rooms, const Ref<Text>& servers, const Ref<Text>& players) {
        long total = 0;
        // A negative count is taken as 0 so that it cannot lower the total: 3, -1 and 2 add up to
        // 5.
        for (const net::RoomListing& room : rooms) total += std::max(0, room.playerCount);
        SetLobbyText(servers, fmt::format("{} servers", rooms.size()));
        SetLobbyText(players, fmt::format("{} players", total));
    };
    fill(allRoomsList, allServersStats, allPlayersStats);
    fill(freeRoomsList, freeServersStats, freePlayersStats);
    fill(privRoomsList, privServersStats, privPlayersStats);
}

const std::vector<net::RoomListing>& LobbyManager::TabList() const {
    // 0 is all rooms and 1 the open ones; any other value gives the protected ones.
    if (displayServersType == 0) return allRoomsList;
    if (displayServersType == 1) return freeRoomsList;
    return privRoomsList;
}

void LobbyManager::ClearRows() {
    if (RectNode* content = serverListRect.Get())
        for (const auto& child : content->GetObject().Children()) GetApp().Destroy(*child);
}

int LobbyManager::RowCount() const {
    // Rows that ClearRows has asked to destroy may still be children, so they are skipped;
    // otherwise a count right after a redraw would include the old rows.
    int rows = 0;
    if (RectNode* content = serverListRect.Get())
        for (const auto& child : content->GetObject().Children())
            if (!child->IsDestroyRequested()) ++rows;
    return rows;
}

void LobbyManager::DisplayServersList() {
    SetLobbyObjectActive(loadingIndicator, false);
    // From here OnRoomListUpdate no longer redraws, and SetDisplayServersType may.
    roomListReceived = true;
    ClearRows();
    const std::vector<net::RoomListing>& rooms = TabList();
    const int n = static_cast<int>(rooms.size());
    // A page size of 0 or less is treated as 1, which keeps the paging below moving.
    const int perPage = std::max(1, roomsPerPage);
    const int first = currentPage * perPage;
    // With 23 rooms, 10 to a page and page 2, first is 20 and min(3, 10) shows 3 rows, labelled
    // "21-23". On page 3 the difference is -7, which becomes 0 rows instead of a negative count.
    const int shown = std::max(0, std::min(n - first, perPage));
    for (int i = first; i < first + shown; ++i) DrawRoomListButton(rooms[static_cast<std::size_t>(i)]);
    SetLobbyObjectActive(prevPageButton, currentPage > 0);
    SetLobbyObjectActive(nextPageButton, (currentPage + 1) * perPage < n);
    SetLobbyObjectActive(noServerFound, n == 0);
    if (RectNode* content = serverListRect.Get()) {
        // The height follows the rows really shown, so a short last page does not scroll into
        // empty space; y at 0 then returns to the top.
        content->SetHeight(static_cast<float>(shown) * kRowHeight);
        content->SetAnchoredPosition({content->AnchoredPosition().x, 0.f});
    }
    // Movement left over from before would otherwise carry the new page away from the top.
    if (ScrollView* scroll = serversScrollRect.Get()) scroll->StopMovement();
    SetLobbyText(displayerServersCount, n == 0 ? std::string("0") : fmt::format("{}-{}", first + 1, first + shown));
}

void LobbyManager::NextPage() {
    // The same test that shows the next button. With 23 rooms at 10 a page, 10 and 20 are below 23
    // but 30 is not, so page 2 is the last.
    if ((currentPage + 1) * std::max(1, roomsPerPage) >= static_cast<int>(TabList().size())) return;
    ++currentPage;
    DisplayServersList();
}

void LobbyManager::PrevPage() {
    if (currentPage <= 0) return;
    --currentPage;
    DisplayServersList();
}

void LobbyManager::SetDisplayServersType(int t) {
    displayServersType = t;
    // The new tab may be shorter than the old page number reaches, so it starts at the first page.
    // Before a list has arrived the choice is only stored for the next drawing.
    currentPage = 0;
    if (roomListReceived) DisplayServersList();
}

// Searches the cached full list whatever tab is chosen, and draws every match without paging. An
// empty text is found in any name, so it lists all rooms.
void LobbyManager::SearchServer(const std::string& name) {
    ClearRows();
    const std::string wanted = Lower(name);
    int found = 0;
    for (const net::RoomListing& room : allRoomsList) {
        if (Lower(room.name).find(wanted) == std::string::npos) continue;
        DrawRoomListButton(room);
        ++found;
    }
    if (RectNode* content = serverListRect.Get()) content->SetHeight(static_cast<float>(found) * kRowHeight);
    SetLobbyObjectActive(noServerFound, found == 0);
    SetLobbyText(displayerServersCount, fmt::format("Found: {}", found));
}

void LobbyManager::DrawRoomListButton(const net::RoomListing& roomInfo) {
    RectNode* content = serverListRect.Get();
    if (!content) return;
    SceneObject* row = GetApp().Instantiate(serverEntryPrefab, Vector3(0.f), IdentityRotation(), &content->GetTransform());
    if (!row) return;
    // Keeps the rows in the order of the calls, which is the order of the list being drawn.
    row->GetTransform().SetAsLastSibling();
    if (auto* entry = row->GetComponent<LobbyRoomEntry>()) entry->Populate(*this, roomInfo);
}

// ---- joining

void LobbyManager::ShowLoading(bool shown) { SetLobbyObjectActive(loadingUI, shown); }

void LobbyManager::JoinRoom(const net::RoomListing& roomInfo) {
    ShowLoading(true);
    if (InterstitialAds* ad = ads.Get()) ad->ShowAdvertisement();
    // Choosing another room during the wait drops the earlier choice, so only the last one is
    // joined.
    StopRoutine(m_Join);
    m_Join = StartRoutine(JoinRoomCoroutine(roomInfo, std::nullopt));
}

void LobbyManager::JoinRoom(const net::RoomListing& roomInfo, const std::string& passwordDigest) {
    ShowLoading(true);
    if (InterstitialAds* ad = ads.Get()) ad->ShowAdvertisement();
    StopRoutine(m_Join);
    m_Join = StartRoutine(JoinRoomCoroutine(roomInfo, passwordDigest));
}

// The room and digest are taken by value: the row or list they came from may be gone when the wait
// ends.
Routine LobbyManager::JoinRoomCoroutine(net::RoomListing roomInfo, std::optional<std::string> digest) {
    co_await WaitSeconds(kJoinWait);
    _JoinRoom(roomInfo, digest);
}

void LobbyManager::_JoinRoom(const net::RoomListing& roomInfo, const std::optional<std::string>& digest) {
    net::NetworkService* service = Network();
    if (!service) return ShowLoading(false);
    if (service->State() == net::ClientState::Disconnected) {
        // The join is not retried; a new connection starts, and the lobby is usable meanwhile.
        GetLog().Info("[LobbyManager] - Not connected when joining '{}'; connecting again", roomInfo.name);
        ShowLoading(false);
        ConnectToService();
        return;
    }
    // A request that was sent leaves the overlay up for the callbacks; one that was not gets no
    // answer, so it is reported here.
    if (!service->JoinRoom(roomInfo.name, digest)) EnteringFailed("the request to join '" + roomInfo.name + "' could not be sent");
}

void LobbyManager::DisplayPasswordWindow(const net::RoomListing& roomInfo) {
    LobbyPasswordWindow* window = passwordWindow.Get();
    if (!window) return;
    window->GetObject().SetActive(true);
    window->InitWindow(roomInfo);
}

void LobbyManager::ShowError(const std::string& s) {
    if (MessageManager* box = message.Get()) box->ShowMessage("ERROR", s);
    else GetLog().Warning("[LobbyManager] - ERROR: {}", s);
}

// OnJoinedLobby turns these on; a failed connection and Disconnect turn them off, so rooms are
// created or searched only from a joined lobby.
void LobbyManager::SetControlsUsable(bool usable) {
    if (Button* b = roomCreateButton.Get()) b->SetInteractable(usable);
    if (Button* b = searchButton.Get()) b->SetInteractable(usable);
}

// Puts the screen back to waiting for a list, with dashes instead of zeros since no counts are
// known. The real disconnect comes last; OnDisconnected sees it as requested and leaves this state
// without a failure notice.
void LobbyManager::Disconnect() {
    ClearRows();
    SetLobbyText(allServersStats, "- servers");
    SetLobbyText(freeServersStats, "- servers");
    SetLobbyText(privServersStats, "- servers");
    SetLobbyText(allPlayersStats, "- players");
    SetLobbyText(freePlayersStats, "- players");
    SetLobbyText(privPlayersStats, "- players");
    SetLobbyText(displayerServersCount, "-");
    roomListReceived = false;
    currentPage = 0;
    SetLobbyObjectActive(loadingIndicator, true);
    SetLobbyObjectActive(noServerFound, false);
    SetLobbyObjectActive(connectionFailed, false);
    SetControlsUsable(false);
    MultiplayerConnector::Instance(GetApp()).Disconnect();
}

// The sorts are stable, so rooms that compare equal keep their earlier order. Names compare by
// byte, which puts "Zoo" before "apple".
void LobbyManager::SortallRoomsList(std::vector<net::RoomListing>& list, SortRoomList sortType) {
    using R = net::RoomListing;
    switch (sortType) {
    case SortRoomList::NameAsc: std::stable_sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.name < b.name; }); break;
    case SortRoomList::NameDesc: std::stable_sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.name > b.name; }); break;
    case SortRoomList::PlayersAsc:
        std::stable_sort(list.begin(), list.end(), [](const R& a, const R& b) {
            // Equal player counts are settled by room size: of 4/8 and 4/6, the ascending order
            // puts 4/6 first and the descending one 4/8.
            return a.playerCount != b.playerCount ? a.playerCount < b.playerCount : a.maxPlayers < b.maxPlayers;
        });
        break;
    case SortRoomList::PlayersDesc:
        std::stable_sort(list.begin(), list.end(), [](const R& a, const R& b) {
            return a.playerCount != b.playerCount ? a.playerCount > b.playerCount : a.maxPlayers > b.maxPlayers;
        });
        break;
    case SortRoomList::None:
    case SortRoomList::MapAsc:
    case SortRoomList::MapDesc: break;
    }
}

} // namespace ew::game
