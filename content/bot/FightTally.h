#pragma once
// Counts the local player's attacks and the attacks that struck a collider, over every weapon it
// holds and across respawns.
#include "engine/core/Component.h"

namespace ew {
class App;
}
namespace ew::game {
class PlayerEventHandler;
}

namespace ew::content {

class FightTally final : public Component {
public:
    int Swings() const { return m_Swings; }
    int Hits() const { return m_Hits; }

protected:
    void LateUpdate() override;

private:
    Ref<game::PlayerEventHandler> m_Player;
    int m_Swings = 0;
    int m_Hits = 0;
};

// Puts a tally on the device, on an object that survives scene changes.
FightTally& StartFightTally(App& app);

} // namespace ew::content
