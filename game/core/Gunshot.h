#pragma once
// A shot that creatures may hear: where the gun was and who fired it.
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

namespace ew::game {

class PlayerEventHandler;

struct Gunshot {
    Vector3 Position{0.f};
    Ref<PlayerEventHandler> Player;

    bool operator==(const Gunshot& other) const { return Position == other.Position && Player == other.Player; }
};

} // namespace ew::game
