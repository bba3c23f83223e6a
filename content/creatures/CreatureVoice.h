#pragma once
// What creatures sound like: a call now and then while they wander, a cry when they flee or set off
// after someone, a snarl with every attack, the crunch of a bite that lands, and their hurt and
// death cries. Made once per device and kind; each creature gets sound sets of its own over them,
// since playing reorders a set.
#include "game/player/SoundPlayer.h"

namespace ew {
class App;
}

namespace ew::content {

struct CreatureVoice {
    game::SoundPlayer call;   // while wandering
    game::SoundPlayer cry;    // fleeing, or setting off after a player
    game::SoundPlayer snarl;  // each attack
    game::SoundPlayer bite;   // a bite that lands, at the bitten
    game::SoundPlayer hurt;
    game::SoundPlayer death;
};

CreatureVoice MakeCreatureVoice(App& app, const char* name);

} // namespace ew::content
