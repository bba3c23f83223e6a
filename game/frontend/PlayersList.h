#pragma once
// The room's players list: one row per player in the room's order, the room's name and the count
// over the maximum. The master client kicks from it; the kick travels on the list's own scene view
// to the kicked player alone, and the server takes that player out of the room after delivering it.
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"
#include "net/client/NetworkService.h"

#include <cstdint>
#include <string>

namespace ew {
class RectNode;
class Text;
} // namespace ew

namespace ew::game {

class ChatManager;

class PlayersList : public net::NetworkBehaviour {
public:
    static constexpr std::int32_t kSceneViewId = 12;
    static constexpr float kRowHeight = 37.f;
    static constexpr const char* kKickedKey = "kicked";

    // ---- authored in the scene
    Ref<ChatManager> chatManager;
    Ref<Text> serverTitle;
    Ref<RectNode> playersListParent;
    // One row: an object with a PlayerListEntry.
    ObjectTemplate playerListEntry;
    Ref<Text> playersCount;

    void UpdatePlayersList();
    void DrawPlayerListEntry(const net::PlayerInfo& player);
    // Master client only: the kick goes to that player, the notice to everybody.
    void KickPlayer(const net::PlayerInfo& player);
    void KickRPC(const net::MessageInfo& info);

protected:
    void Awake() override;
    void Start() override;
    void OnPlayerEnteredRoom(const net::PlayerInfo& player) override;
    void OnPlayerLeftRoom(const net::PlayerInfo& player) override;
};

} // namespace ew::game
