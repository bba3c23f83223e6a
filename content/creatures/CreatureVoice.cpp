/*
 * Synthesises the six sound sets of a creature and keeps them per app, so creatures of the same
 * name reuse the same clips. MakeCreatureVoice finds or creates the store, and on a name's first
 * request MakeClips fills its entry through Set. Set shifts each base sound by the creature's
 * pitch and derives slightly different clips from it.
 */
#include "content/creatures/CreatureVoice.h"

#include "content/audio/Synth.h"
#include "content/creatures/CreatureTemplates.h"
#include "engine/core/App.h"

#include <map>
#include <memory>
#include <string>

namespace ew::content {
namespace {

// The voices of one device, by creature name, made on first use.
class CreatureVoiceClips final : public AppService {
public:
    std::map<std::string, CreatureVoice> voices;
};

// The pitch of a kind's voice: every sound of it is shifted by this much.
float PitchOf(const std::string& name) {
    if (name == kDeerName) return 2.2f;
    if (name == kBoarName) return 0.7f;
    if (name == kWolfName) return 1.f;
    // Every other name, the cannibal's included, gets this pitch.
    return 1.3f;
}

game::SoundPlayer Set(const std::string& name, const char* sound, SynthVoice voice, int clips, std::uint32_t seed,
                      Vector2 volume) {
    game::SoundPlayer set;
    const float pitch = PitchOf(name);
    voice.tone *= pitch;
    voice.toneEnd *= pitch;
    for (int i = 0; i < clips; ++i) {
        // Each clip starts from a fresh copy, so the changes do not pile up. For a deer's call the
        // tone is 220 * 2.2 = 484; the third clip (i = 2) has it at 484 * 0.86, about 416, and
        // lasts 0.45 * 1.2 = 0.54.
        SynthVoice v = voice;
        const float shade = 1.f - 0.07f * static_cast<float>(i);
        v.tone *= shade;
        v.toneEnd *= shade;
        v.length *= 1.f + 0.1f * static_cast<float>(i);
        // The seed depends on the sound and the clip number but not on the creature, and its
        // unsigned arithmetic wraps harmlessly. The name in the clip's title keeps the creatures'
        // clips apart.
        set.m_Sounds.push_back(SynthClip(name + "/" + sound + " " + std::to_string(i + 1), v,
                                         seed * 7919u + static_cast<std::uint32_t>(i) * 104729u + 11u));
    }
    set.m_VolumeRange = volume;
    set.m_PitchRange = Vector2(0.94f, 1.06f);
    return set;
}

CreatureVoice MakeClips(const std::string& name) {
    CreatureVoice v;
    v.call = Set(name, "Call", {.length = 0.45f, .smoothing = 0.3f, .tone = 220.f, .toneEnd = 180.f, .toneMix = 0.6f,
                                .decay = 0.16f, .gain = 0.55f},
                 3, 0xCA11u, {0.5f, 0.7f});
    v.cry = Set(name, "Cry", {.length = 0.6f, .smoothing = 0.4f, .tone = 300.f, .toneEnd = 420.f, .toneMix = 0.65f,
                              .decay = 0.25f, .gain = 0.8f},
                3, 0xC41Eu, {0.8f, 1.f});
    v.snarl = Set(name, "Snarl", {.length = 0.3f, .smoothing = 0.55f, .tone = 120.f, .toneEnd = 95.f, .toneMix = 0.35f,
                                  .decay = 0.1f, .gain = 0.85f},
                  3, 0x5AA1u, {0.85f, 1.f});
    v.bite = Set(name, "Bite", {.length = 0.18f, .smoothing = 0.8f, .tone = 90.f, .toneMix = 0.2f, .decay = 0.05f,
                                .gain = 0.9f},
                 2, 0xB17Eu, {0.9f, 1.f});
    v.hurt = Set(name, "Hurt", {.length = 0.3f, .smoothing = 0.35f, .tone = 340.f, .toneEnd = 240.f, .toneMix = 0.55f,
                                .decay = 0.1f, .gain = 0.8f},
                 2, 0x4A27u, {0.85f, 1.f});
    v.death = Set(name, "Death", {.length = 0.9f, .smoothing = 0.3f, .tone = 280.f, .toneEnd = 110.f, .toneMix = 0.6f,
                                  .decay = 0.35f, .gain = 0.85f},
                  2, 0xDEA7u, {1.f, 1.f});
    return v;
}

} // namespace

CreatureVoice MakeCreatureVoice(App& app, const char* name) {
    auto* clips = app.Service<CreatureVoiceClips>();
    if (!clips) clips = &app.SetService(std::make_unique<CreatureVoiceClips>());
    // try_emplace leaves an existing entry alone and reports whether it added one, so the clips
    // are made once per name. The caller receives a copy of the voice and can change it without
    // touching the stored one.
    auto [it, fresh] = clips->voices.try_emplace(name);
    if (fresh) it->second = MakeClips(name);
    return it->second;
}

} // namespace ew::content
