/*
 * Draws the room's players as rows and carries a kick from the master client to the kicked player.
 * A player entering or leaving rebuilds the whole list through UpdatePlayersList. A kick starts at
 * a row's button, passes through KickPlayer on the master client and arrives as KickRPC on the
 * kicked one, which stores a flag and leaves the room.
 */
#include "game/frontend/PlayersList.h"

#include "engine/core/Core.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/Text.h"
#include "game/frontend/ChatManager.h"
#include "game/frontend/PlayerListEntry.h"
#include "net/client/NetworkView.h"

namespace ew::game {

void PlayersList::Awake() {
    // The string is the key KickPlayer sends under; the two must change together.
    if (auto* view = GetComponent<net::NetworkView>()) view->RegisterRpc("KickRPC", *this, &PlayersList::KickRPC);
    else GetLog().Error("[PlayersList] - '{}' has no network view; nobody can be kicked", GetObject().Name());
}

void PlayersList::Start() {
    const net::NetworkService* service = Network();
    const net::RoomState* room = service ? service->CurrentRoom() : nullptr;
    if (Text* title = serverTitle.Get()) title->SetText(room ? room->name : std::string());
    UpdatePlayersList();
}

void PlayersList::OnPlayerEnteredRoom(const net::PlayerInfo&) { UpdatePlayersList(); }
void PlayersList::OnPlayerLeftRoom(const net::PlayerInfo&) { UpdatePlayersList(); }

void PlayersList::UpdatePlayersList() {
    RectNode* content = playersListParent.Get();
    if (!content) return;
    // Destroyed rows go at the frame's end, so until then they are still children beside the new
    // ones.
    for (const auto& child : content->GetObject().Children()) GetApp().Destroy(*child);
    const net::NetworkService* service = Network();
    const net::RoomState* room = service ? service->CurrentRoom() : nullptr;
    const std::vector<net::PlayerInfo> players = service ? service->PlayerList() : std::vector<net::PlayerInfo>{};
    for (const net::PlayerInfo& player : players) DrawPlayerListEntry(player);
    // Counted from the players, not the children, which may still include old rows: four players
    // give 4 * 37 = 148.
    content->SetHeight(static_cast<float>(players.size()) * kRowHeight);
    if (Text* count = playersCount.Get())
        count->SetText(fmt::format("{}/{}", players.size(), room ? static_cast<int>(room->maxPlayers) : 0));
}

void PlayersList::DrawPlayerListEntry(const net::PlayerInfo& player) {
    RectNode* content = playersListParent.Get();
    if (!content) return;
    SceneObject* row = GetApp().Instantiate(playerListEntry, Vector3(0.f), IdentityRotation(), &content->GetTransform());
    if (!row) return;
    // Keeps the rows in the order of the player list, after any old rows still waiting to go.
    row->GetTransform().SetAsLastSibling();
    if (auto* entry = row->GetComponent<PlayerListEntry>()) entry->Populate(*this, player);
}

void PlayersList::KickPlayer(const net::PlayerInfo& player) {
    net::NetworkService* service = Network();
    if (!service || !service->IsMasterClient()) return;
    auto* view = GetComponent<net::NetworkView>();
    if (!view || player.actor == service->LocalActor()) return;
    // The chat notice follows only when the call reports that it went out.
    if (!view->RPC("KickRPC", player)) return;
    if (ChatManager* chat = chatManager.Get())
        chat->DisplayMessage(std::string(ChatManager::kKickColor) + player.nickname + "</color> was kicked", "[Server]: ", "",
                             "", false);
}

void PlayersList::KickRPC(const net::MessageInfo& info) {
    net::NetworkService* service = Network();
    const net::RoomState* room = service ? service->CurrentRoom() : nullptr;
    // The receiver checks the sender for itself. Without a room there is no master to compare
    // with, so the kick is ignored too.
    if (!room || info.sender.actor != room->masterActor) {
        GetLog().Warning("[PlayersList] - A kick from player {} was ignored: only the master client kicks", info.sender.actor);
        return;
    }
    Preferences& prefs = GetApp().Prefs();
    // Saved before leaving, so the flag is already stored when the room is gone.
    prefs.SetInt(kKickedKey, 1);
    prefs.Save();
    service->LeaveRoom();
}

} // namespace ew::game
