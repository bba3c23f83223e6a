#pragma once
// The server list, the lobby screen of the menu. Every room of the game is a "server" here. When
// shown it connects (or joins the game's lobby at once), sets the nickname and shows the rooms the
// service lists: in pages, by tab (all, open, protected), with room and player counters per tab,
// searchable by name. The first list after showing, refreshing or reconnecting is shown by itself;
// later updates only with the refresh button, so rows never move under the player's finger.
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"
#include "engine/core/Routine.h"
#include "net/client/NetworkService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ew {
class Button;
class RectNode;
class ScrollView;
class SceneObject;
class Text;
} // namespace ew

namespace ew::game {

class InterstitialAds;
class LobbyPasswordWindow;
class MenuManager;
class MessageManager;

// What the device's server lists have shown, across visits of the menu (the headless summary).
class LobbyCounters final : public AppService {
public:
    int mostRoomsListed = 0; // most rooms in one list the service delivered

    static LobbyCounters& Of(App& app);
};

class LobbyManager : public net::NetworkBehaviour {
public:
    enum class SortRoomList { None = 0, NameAsc = 1, NameDesc = 2, PlayersAsc = 3, PlayersDesc = 4, MapAsc = 5, MapDesc = 6 };

    static constexpr float kRowHeight = 38.f;
    static constexpr float kJoinWait = 2.f;
    static constexpr const char* kNicknameKey = "nickname";

    // ---- authored in the scene
    Ref<MenuManager> menuManager;
    Ref<ScrollView> serversScrollRect;
    Ref<RectNode> serverListRect;
    // One row: an object with a LobbyRoomEntry.
    ObjectTemplate serverEntryPrefab;
    Ref<SceneObject> loadingIndicator, noServerFound, connectionFailed;
    Ref<Button> roomCreateButton, searchButton;
    Ref<LobbyPasswordWindow> passwordWindow;
    Ref<Text> nicknameText;
    Ref<SceneObject> prevPageButton, nextPageButton;
    Ref<Text> displayerServersCount;
    Ref<MessageManager> message;
    Ref<SceneObject> loadingUI;
    Ref<InterstitialAds> ads;
    Ref<Text> allServersStats, allPlayersStats, freeServersStats, freePlayersStats, privServersStats, privPlayersStats;

    // ---- state
    int roomsPerPage = 20;
    bool roomListReceived = false;
    int displayServersType = 0;
    int currentPage = 0;
    std::vector<net::RoomListing> allRoomsList, freeRoomsList, privRoomsList;

    void ChangeNickname(const std::string& nick);
    void RefreshServerList();
    void SetServersList();
    void DisplayServersStats();
    void DisplayServersList();
    void NextPage();
    void PrevPage();
    void SetDisplayServersType(int t);
    void SearchServer(const std::string& name);
    void DrawRoomListButton(const net::RoomListing& roomInfo);
    void JoinRoom(const net::RoomListing& roomInfo);
    // The join of a protected room: the password's digest goes with it, for the service to check.
    void JoinRoom(const net::RoomListing& roomInfo, const std::string& passwordDigest);
    void DisplayPasswordWindow(const net::RoomListing& roomInfo);
    void ShowError(const std::string& s);
    void Disconnect();
    static void SortallRoomsList(std::vector<net::RoomListing>& list, SortRoomList sortType);

    // The rooms of the tab shown.
    const std::vector<net::RoomListing>& TabList() const;
    // Rows drawn now.
    int RowCount() const;
    // The nickname shown.
    std::string Nickname() const;
    // The overlay is up and a join (or creation) is on its way.
    void ShowLoading(bool shown);

    static LobbyManager* Find(App& app);

protected:
    void OnEnable() override;
    void OnConnectedToMaster() override;
    void OnJoinedLobby() override;
    void OnRoomListUpdate(const std::vector<net::RoomListing>& rooms) override;
    void OnConnectionFailed(net::DisconnectCause cause) override;
    void OnDisconnected(net::DisconnectCause cause) override;
    void OnJoinRoomFailed(std::int32_t code, const std::string& message) override;
    void OnCreateRoomFailed(std::int32_t code, const std::string& message) override;

private:
    Routine JoinRoomCoroutine(net::RoomListing roomInfo, std::optional<std::string> digest);
    void _JoinRoom(const net::RoomListing& roomInfo, const std::optional<std::string>& digest);
    void ConnectToService();
    void ShowConnectionFailed();
    void ClearRows();
    void SetControlsUsable(bool usable);
    void EnteringFailed(const std::string& text);

    RoutineHandle m_Join;
};

} // namespace ew::game
