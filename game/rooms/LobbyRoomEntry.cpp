/*
 * Fills one row of the server list from a room listing and routes a press on it. Populate stores
 * the screen, the listing and the protection state, and ConnectToRoom relies on all three, so a
 * press before Populate does nothing.
 */
#include "game/rooms/LobbyRoomEntry.h"

#include "engine/core/Core.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/rooms/LobbyManager.h"

namespace ew::game {

namespace {
// The result points into the room's own properties, so it must not outlive the listing.
const net::Value* Property(const net::RoomListing& room, const std::string& key) {
    for (const auto& [name, value] : room.lobbyProperties)
        if (name == key) return &value;
    return nullptr;
}
} // namespace

bool IsProtectedRoom(const net::RoomListing& room) {
    const net::Value* pw = Property(room, kPasswordProperty);
    // Either sign is enough. A "PW" that is present but null does not count as protection.
    return (pw && !pw->IsNull()) || room.isProtected;
}

std::string RoomPropertyText(const net::RoomListing& room, const std::string& key) {
    const net::Value* value = Property(room, key);
    const std::string* text = value ? value->AsString() : nullptr;
    return text ? *text : std::string();
}

void LobbyRoomEntry::Awake() {
    if (Button* b = button.Get())
        b->onClick.AddListener([self = Ref<LobbyRoomEntry>(*this)] {
            // Looked up again at the press, since the row may be gone by then.
            if (LobbyRoomEntry* entry = self.Get()) entry->ConnectToRoom();
        });
}

void LobbyRoomEntry::Populate(LobbyManager& lm, const net::RoomListing& ri) {
    lobbyManager = Ref<LobbyManager>(lm);
    // A copy, so the row doesn't depend on the caller's list staying alive.
    roomInfo = ri;
    if (Text* t = serverName.Get()) t->SetText(ri.name);
    if (Text* t = slotInfo.Get()) t->SetText(fmt::format("{}/{}", ri.playerCount, static_cast<int>(ri.maxPlayers)));
    if (Text* t = ownerName.Get()) t->SetText(RoomPropertyText(ri, kOwnerProperty));
    isPrivate = IsProtectedRoom(ri);
    if (SceneObject* lock = protect.Get()) lock->SetActive(isPrivate);
}

void LobbyRoomEntry::ConnectToRoom() {
    LobbyManager* lm = lobbyManager.Get();
    if (!lm) return;
    if (isPrivate) lm->DisplayPasswordWindow(roomInfo);
    else lm->JoinRoom(roomInfo);
}

} // namespace ew::game
