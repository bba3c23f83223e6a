/*
 * Shows one player in the players list and passes on a press of its kick button. Awake wires the
 * button; Populate sets the labels and keeps the player and the list, which KickPlayer needs
 * later.
 */
#include "game/frontend/PlayerListEntry.h"

#include "engine/core/Core.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/frontend/PlayersList.h"
#include "net/client/NetworkService.h"

namespace ew::game {

void PlayerListEntry::Awake() {
    if (Button* kick = kickButton.Get())
        kick->onClick.AddListener([self = Ref<PlayerListEntry>(*this)] {
            if (PlayerListEntry* entry = self.Get()) entry->KickPlayer();
        });
}

void PlayerListEntry::Populate(PlayersList& list, const net::PlayerInfo& p) {
    playersList = Ref<PlayersList>(list);
    player = p;
    if (Text* label = nickname.Get()) label->SetText(p.nickname);
    const net::NetworkService* service = GetApp().Service<net::NetworkService>();
    const net::RoomState* room = service ? service->CurrentRoom() : nullptr;
    const bool isHost = room && room->masterActor == p.actor;
    if (SceneObject* host = hostLabel.Get()) host->SetActive(isHost);
    // Without a room isHost is false, so the room test is what keeps the button hidden then.
    if (Button* kick = kickButton.Get()) kick->GetObject().SetActive(!isHost && room && room->IsMaster());
}

void PlayerListEntry::KickPlayer() {
    // Until Populate has run there is no list and a press does nothing. The list itself checks who
    // may kick.
    if (PlayersList* list = playersList.Get()) list->KickPlayer(player);
}

} // namespace ew::game
