#pragma once
// What the game controller needs from the player save: the saved pose before the first spawn, and
// the hand-over of each new local player; and a save on demand. The player save component
// implements it; without one the player has no saved pose and always starts at a spawn point.
#include "engine/math/MathTypes.h"

namespace ew::game {

class MouseLook;
class PlayerEventHandler;

class PlayerSaveLink {
public:
    virtual ~PlayerSaveLink() = default;
    // The saved position, or the zero vector when nothing is saved.
    virtual Vector3 GetLastPosition() const = 0;
    // The saved look angles (pitch, yaw) in degrees, or the zero vector.
    virtual Vector2 GetLastRotation() const = 0;
    // Called at every spawn of the local player; loads the saved player data into it.
    virtual void SetPlayer(PlayerEventHandler& player, MouseLook* mouseLook) = 0;
    // Writes the whole record now (the shop does after every purchase).
    virtual void SavePlayer() = 0;
};

} // namespace ew::game
