#pragma once
// SDL's physical keys (scancodes, so W A S D stay where they are on any keyboard layout) to the
// engine's keys.
#include "engine/input/Key.h"

#include <SDL_scancode.h>

namespace ew::render {

// Key::None for keys the game does not know.
Key KeyFromScancode(SDL_Scancode scancode);

} // namespace ew::render
