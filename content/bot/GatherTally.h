#pragma once
// Counts what the local player got from the world: loot lines from rocks and trees and pickups
// taken, across respawns and scene loads.
#include "engine/core/Component.h"

namespace ew {
class App;
}

namespace ew::content {

class GatherTally final : public Component {
public:
    int Gathered() const { return m_Gathered; }
    int PickedUp() const { return m_PickedUp; }

protected:
    void Awake() override;

private:
    int m_Gathered = 0;
    int m_PickedUp = 0;
};

// Puts a tally on the device, on an object that survives scene changes.
GatherTally& StartGatherTally(App& app);

} // namespace ew::content
