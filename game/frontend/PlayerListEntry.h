#pragma once
// One row of the players list: the nickname, the host marker on the master client's row, and the
// kick button, which only the master client sees and never on its own row.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "net/protocol/Protocol.h"

namespace ew {
class Button;
class SceneObject;
class Text;
} // namespace ew

namespace ew::game {

class PlayersList;

class PlayerListEntry : public Component {
public:
    // ---- authored in the row template
    Ref<Text> nickname;
    Ref<SceneObject> hostLabel;
    Ref<Button> kickButton;

    net::PlayerInfo player;
    Ref<PlayersList> playersList;

    void Populate(PlayersList& list, const net::PlayerInfo& p);
    // The kick button.
    void KickPlayer();

protected:
    void Awake() override;
};

} // namespace ew::game
