#pragma once
// Keeps count of the other players a device has seen in its rooms: whose remote copies it held,
// and whose copies moved (more than a step across the ground from where they first showed up; the
// drop from a spawn point to the ground is no move). Players are told apart by their place in the
// room, so a respawned player counts once.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <map>
#include <string>

namespace ew {
class App;
}

namespace ew::content {

class PlayerTally final : public Component {
public:
    // A copy counts as moved once it is this far across from where it was first seen.
    static constexpr float kMovedDistance = 0.5f;

    int OthersSeen() const { return static_cast<int>(m_Seen.size()); }
    int OthersMoved() const;
    // Looks at the copies now (it also does so on its own a few times a second).
    void Look();

protected:
    void Update() override;

private:
    struct Seen {
        Vector3 first{0.f};
        bool moved = false;
    };
    // By room and actor number: two rooms may both have an actor 2.
    std::map<std::pair<std::string, std::int32_t>, Seen> m_Seen;
    float m_SinceLook = 0.f;
};

// Puts a tally on the device, on an object that survives scene changes.
PlayerTally& StartPlayerTally(App& app);

} // namespace ew::content
