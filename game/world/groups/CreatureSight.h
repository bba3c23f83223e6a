#pragma once
// What a group asks of a creature before it takes it back: is it one (it has a brain's settings),
// and does it see a player right now.
namespace ew {
class SceneObject;
}

namespace ew::game {

bool IsCreature(const SceneObject& object);
bool SeesPlayer(const SceneObject& creature);

} // namespace ew::game
