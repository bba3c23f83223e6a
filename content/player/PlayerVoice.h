#pragma once
// The player's voice: a cry when hurt, the crunch of a hard landing, heavy breathing once out of
// breath and the death cry. The clips are made once per device; each player gets sound sets of
// its own over them, since playing reorders a set.
#include "game/player/SoundPlayer.h"

namespace ew {
class App;
}

namespace ew::content {

struct PlayerVoice {
    game::SoundPlayer hurt;
    game::SoundPlayer fallDamage;
    game::SoundPlayer breathingHeavy;
    game::SoundPlayer death;
};

PlayerVoice MakePlayerVoice(App& app);

} // namespace ew::content
