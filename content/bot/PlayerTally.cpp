/*
 * Five times a second at most, Look notes where each other player in the room stands and marks
 * those that have left their first seen spot.
 */
#include "content/bot/PlayerTally.h"

#include "engine/core/Core.h"
#include "game/player/PlayerManager.h"
#include "net/client/NetworkService.h"

#include <glm/geometric.hpp>

namespace ew::content {

int PlayerTally::OthersMoved() const {
    int moved = 0;
    for (const auto& [key, seen] : m_Seen) moved += seen.moved ? 1 : 0;
    return moved;
}

void PlayerTally::Update() {
    m_SinceLook += Time().UnscaledDeltaTime();
    if (m_SinceLook < 0.2f) return;
    Look();
}

void PlayerTally::Look() {
    m_SinceLook = 0.f;
    auto* network = GetApp().Service<net::NetworkService>();
    const net::RoomState* room = network ? network->CurrentRoom() : nullptr;
    if (!room) return;
    for (game::PlayerManager* player : GetApp().Scenes().ActiveScene().FindComponents<game::PlayerManager>()) {
        auto* view = player->GetComponent<net::NetworkView>();
        // Skips the local player, whether its view says so or its owner matches the local actor.
        if (!view || view->IsMine() || view->OwnerActor() == room->localActor) continue;
        const Vector3 at = player->GetTransform().Position();
        // The room name is part of the key, so the same actor number in another room is a separate
        // entry. An existing entry keeps its first position.
        auto [it, fresh] = m_Seen.try_emplace({room->name, view->OwnerActor()}, Seen{at, false});
        const Vector3 first = it->second.first;
        // Height is ignored, so falling or jumping on the spot is no move. Once set, the mark
        // stays.
        if (!fresh && !it->second.moved && glm::distance(Vector2(at.x, at.z), Vector2(first.x, first.z)) > kMovedDistance)
            it->second.moved = true;
    }
}

PlayerTally& StartPlayerTally(App& app) {
    SceneObject& o = app.Scenes().PersistentScene().CreateObject("Player Tally");
    return o.AddComponent<PlayerTally>();
}

} // namespace ew::content
