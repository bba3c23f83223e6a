#pragma once
// A place where players may appear: its position and facing, and a radius around it. It is known
// to the game controller for as long as it exists.
#include "engine/core/Component.h"

namespace ew::game {

class SpawnPoint : public Component {
public:
    // Radius in metres around the point within which a player appears; 0 is exactly on it.
    float SpawnSpace = 0.f;
    float SpawnRadius() const { return SpawnSpace; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool m_Registered = false;
};

} // namespace ew::game
