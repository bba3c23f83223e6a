#pragma once
// Short sounds made from a seed: a burst of filtered noise mixed with a tone, shaped by a quick
// attack and an exponential decay. Footsteps, impacts and interface clicks are all made this way,
// so every device makes the same clips without sound files.
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <string>

namespace ew::content {

struct SynthVoice {
    float length = 0.15f;   // seconds
    float smoothing = 0.2f; // 0..1: how much of the noise's high end passes (1 all of it)
    float tone = 0.f;       // Hz; 0 for none
    float toneEnd = 0.f;    // Hz the tone glides to; 0 keeps it
    float toneMix = 0.f;    // 0 noise only, 1 tone only
    float decay = 0.05f;    // seconds to fall to about a third
    float gain = 0.8f;      // peak
};

inline constexpr int kSynthSampleRate = 22050;

AudioClipPtr SynthClip(std::string name, const SynthVoice& voice, std::uint32_t seed);

} // namespace ew::content
