#pragma once
// Keeps the local player's vitals as they last were and counts its deaths, across respawns and
// after the player is gone (the summary is written once the device has left its room).
#include "engine/core/Component.h"

namespace ew {
class App;
}
namespace ew::game {
class PlayerEventHandler;
}

namespace ew::content {

class LifeTally final : public Component {
public:
    struct Vitals {
        float health = 0.f;
        float stamina = 0.f;
        float hunger = 0.f;
        float thirst = 0.f;
    };

    // The last values seen; all 0 until there has been a local player.
    const Vitals& Last() const { return m_Last; }
    int Deaths() const { return m_Deaths; }
    // New players after a death.
    int Respawns() const { return m_Respawns; }
    // Takes the local player's values now (it also does so every frame).
    void Look();

protected:
    void LateUpdate() override;

private:
    void On_Death() { ++m_Deaths; }

    Ref<game::PlayerEventHandler> m_Player;
    Vitals m_Last;
    int m_Deaths = 0;
    int m_Respawns = 0;
};

// Puts a tally on the device, on an object that survives scene changes.
LifeTally& StartLifeTally(App& app);

} // namespace ew::content
