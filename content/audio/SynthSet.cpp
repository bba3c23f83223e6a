/*
 * Renders one voice several times, moving its tone and seed on before each clip is made, and packs
 * the clips with the shape's volume and pitch ranges into one sound player.
 */
#include "content/audio/SynthSet.h"

namespace ew::content {

game::SoundPlayer SynthSet(const std::string& name, SynthVoice voice, std::uint32_t seed, const SynthSetShape& shape,
                           int clips) {
    game::SoundPlayer set;
    for (int i = 0; i < clips; ++i) {
        voice.tone *= 1.f + shape.toneStep * static_cast<float>(i);
        set.m_Sounds.push_back(SynthClip(name + " " + std::to_string(i + 1), voice, seed + shape.seedStep * i));
    }
    set.m_VolumeRange = shape.volumeRange;
    set.m_PitchRange = shape.pitchRange;
    return set;
}

} // namespace ew::content
