#pragma once
// A sound set of a few synthesized clips of one voice: each clip a little higher than the one
// before and made from its own seed, so repeats of the sound do not sound alike.
#include "content/audio/Synth.h"
#include "engine/math/MathTypes.h"
#include "game/player/SoundPlayer.h"

#include <cstdint>
#include <string>

namespace ew::content {

struct SynthSetShape {
    float toneStep = 0.f;       // each clip's tone is raised by this fraction times its index
    std::uint32_t seedStep = 1; // the seed moves on this much from clip to clip
    Vector2 volumeRange{1.f, 1.f};
    Vector2 pitchRange{1.f, 1.f};
};

// Clips named `name` + " 1", " 2", and so on.
game::SoundPlayer SynthSet(const std::string& name, SynthVoice voice, std::uint32_t seed, const SynthSetShape& shape,
                           int clips = 2);

} // namespace ew::content
