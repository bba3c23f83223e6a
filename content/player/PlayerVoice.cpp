#include "content/player/PlayerVoice.h"

#include "content/audio/Synth.h"
#include "engine/core/App.h"

#include <memory>
#include <string>

namespace ew::content {
namespace {

// The clips of one device, made on first use.
class PlayerVoiceClips final : public AppService {
public:
    PlayerVoice voice;
};

// Clips of one sound set: the same voice a little lower each time, so no two sound alike.
game::SoundPlayer Set(const char* sound, const SynthVoice& voice, int clips, std::uint32_t seed, Vector2 volume,
                      Vector2 pitch) {
    game::SoundPlayer set;
    for (int i = 0; i < clips; ++i) {
        SynthVoice v = voice;
        const float shade = 1.f - 0.06f * static_cast<float>(i);
        v.tone *= shade;
        v.toneEnd *= shade;
        v.length *= 1.f + 0.08f * static_cast<float>(i);
        set.m_Sounds.push_back(SynthClip(std::string("Player/") + sound + " " + std::to_string(i + 1), v,
                                         seed * 6151u + static_cast<std::uint32_t>(i) * 92821u + 5u));
    }
    set.m_VolumeRange = volume;
    set.m_PitchRange = pitch;
    return set;
}

PlayerVoice MakeClips() {
    PlayerVoice voice;
    // A short cry that falls in pitch.
    voice.hurt = Set("Hurt",
                     {.length = 0.32f, .smoothing = 0.35f, .tone = 320.f, .toneEnd = 210.f, .toneMix = 0.55f,
                      .decay = 0.11f, .gain = 0.8f},
                     3, 0x4E17u, {0.85f, 1.f}, {0.95f, 1.05f});
    // A low thud with a crunch in it.
    voice.fallDamage = Set("Fall Damage",
                           {.length = 0.35f, .smoothing = 0.5f, .tone = 75.f, .toneEnd = 50.f, .toneMix = 0.45f,
                            .decay = 0.09f, .gain = 0.9f},
                           2, 0xFA11u, {0.9f, 1.f}, {0.9f, 1.1f});
    // Long soft gasps of breath.
    voice.breathingHeavy =
        Set("Breathing Heavy", {.length = 1.4f, .smoothing = 0.12f, .decay = 0.55f, .gain = 0.45f}, 2, 0xB4EAu,
            {0.6f, 0.75f}, {1.f, 1.f});
    // A long cry that sinks away.
    voice.death = Set("Death",
                      {.length = 0.9f, .smoothing = 0.3f, .tone = 260.f, .toneEnd = 120.f, .toneMix = 0.6f,
                       .decay = 0.35f, .gain = 0.85f},
                      2, 0xDEADu, {1.f, 1.f}, {0.97f, 1.03f});
    return voice;
}

} // namespace

PlayerVoice MakePlayerVoice(App& app) {
    if (const auto* clips = app.Service<PlayerVoiceClips>()) return clips->voice;
    auto clips = std::make_unique<PlayerVoiceClips>();
    clips->voice = MakeClips();
    return app.SetService(std::move(clips)).voice;
}

} // namespace ew::content
