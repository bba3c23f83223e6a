#pragma once
// The surface kinds of the game, in the order they are looked up: sand, grass, rock, wood, metal,
// water and flesh, each with the textures (terrain layer names, material and identity textures)
// that stand for it, its sound sets and its effect templates. What matches no kind sounds like
// bare earth (the default kind).
#include <memory>

namespace ew::game {
class SurfaceDatabase;
}

namespace ew::content {

// A new database with freshly made clips: one per device, since playing reorders sound sets.
std::shared_ptr<game::SurfaceDatabase> MakeSurfaceDatabase();

} // namespace ew::content
