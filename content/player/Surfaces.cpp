/*
 * Grows a whole surface database out of one footstep voice per kind. MakeSurfaceDatabase walks the
 * rows of AuthoredKinds and passes each to MakeKind, which bends the step voice through Scaled
 * into jump, landing, impact and weapon sounds, has Set turn each into several clips, and adds
 * decal and particle templates. Nothing is kept between calls, and the seeds are fixed, so each
 * call makes new clips from the same numbers.
 */
#include "content/player/Surfaces.h"

#include "content/audio/Synth.h"
#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "game/player/SurfaceDatabase.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ew::content {
namespace {

// How one kind sounds underfoot; its other sounds are made from the same voice.
struct SurfaceSound {
    const char* name;
    // Empty for the default kind, which is reached without a name match.
    std::vector<std::string> textures;
    SynthVoice step;
    Color dust; // colour of its decals
    bool penetrable;
};

// Rows fill SurfaceSound by position, so a new field must go in at the same place in each row. A
// voice setting that a row leaves out keeps SynthVoice's own default, and the later scaling
// multiplies that default.
std::vector<SurfaceSound> AuthoredKinds() {
    return {
        {"Sand", {"Sand"}, {.length = 0.16f, .smoothing = 0.08f, .decay = 0.05f, .gain = 0.6f}, {0.85f, 0.78f, 0.55f}, true},
        {"Grass", {"Grass"}, {.length = 0.14f, .smoothing = 0.18f, .decay = 0.04f, .gain = 0.55f}, {0.3f, 0.5f, 0.2f}, true},
        {"Rock", {"Rock", "Stone"},
         {.length = 0.1f, .smoothing = 0.55f, .tone = 900.f, .toneMix = 0.2f, .decay = 0.025f, .gain = 0.7f},
         {0.45f, 0.45f, 0.45f}, false},
        {"Wood", {"Wood", "Planks"},
         {.length = 0.14f, .smoothing = 0.3f, .tone = 180.f, .toneEnd = 150.f, .toneMix = 0.6f, .decay = 0.05f, .gain = 0.75f},
         {0.4f, 0.28f, 0.15f}, true},
        {"Metal", {"Metal", "Iron"},
         {.length = 0.3f, .smoothing = 0.7f, .tone = 1400.f, .toneEnd = 1380.f, .toneMix = 0.7f, .decay = 0.12f, .gain = 0.6f},
         {0.3f, 0.3f, 0.32f}, false},
        {"Water", {"Water"},
         {.length = 0.25f, .smoothing = 0.25f, .tone = 700.f, .toneEnd = 300.f, .toneMix = 0.15f, .decay = 0.09f, .gain = 0.6f},
         {0.6f, 0.75f, 0.9f}, false},
        {"Flesh", {"Flesh"},
         {.length = 0.14f, .smoothing = 0.06f, .tone = 90.f, .toneMix = 0.5f, .decay = 0.05f, .gain = 0.8f},
         {0.55f, 0.05f, 0.05f}, true},
    };
}

// Clips of one sound set: the voice a little different each time.
game::SoundPlayer Set(const std::string& kind, const char* sound, const SynthVoice& voice, int clips, std::uint32_t seed,
                      Vector2 volume, Vector2 pitch) {
    game::SoundPlayer set;
    for (int i = 0; i < clips; ++i) {
        SynthVoice v = voice;
        // The first clip keeps the authored pitch and each later one is 7% of it higher: a wood
        // step at 180 gives 180, 192.6, 205.2 and 217.8.
        const float shade = 1.f + 0.07f * static_cast<float>(i);
        v.tone *= shade;
        v.toneEnd *= shade;
        // Every second clip also rings 10% longer, so the variants differ in more than pitch.
        v.decay *= 1.f + 0.1f * static_cast<float>(i % 2);
        // Clip names count from 1. The seed mixes set and clip number in unsigned arithmetic, so a
        // large seed wraps around harmlessly and still gives the same result on each run.
        set.m_Sounds.push_back(SynthClip("Surfaces/" + kind + "/" + sound + " " + std::to_string(i + 1), v,
                                         seed * 7919u + static_cast<std::uint32_t>(i) * 104729u + 17u));
    }
    set.m_VolumeRange = volume;
    set.m_PitchRange = pitch;
    return set;
}

// The arguments are factors, not new values. One tone factor moves both ends of the pitch glide,
// keeping its ratio, while smoothing and gain are capped at 1. The voice comes in by value, so the
// caller's step voice stays as it was for the next sound.
SynthVoice Scaled(SynthVoice v, float length, float smoothing, float decay, float tone, float gain) {
    v.length *= length;
    v.smoothing = std::min(1.f, v.smoothing * smoothing);
    v.decay *= decay;
    v.tone *= tone;
    v.toneEnd *= tone;
    v.gain = std::min(1.f, v.gain * gain);
    return v;
}

// A short burst of particles that goes away by itself.
ObjectTemplate Burst(const std::string& path, float duration) {
    // Keeps what follows the last slash: "Effects/Sand/Chop" gives "Chop". Without a slash, rfind
    // returns npos, adding 1 wraps it to 0 and the whole path becomes the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    // The builder runs later, once per spawned object, so it must hold the duration by value.
    return ObjectTemplate{path, name, [duration](SceneObject& root) {
                              auto& effect = root.AddComponent<ParticleEffect>(duration);
                              effect.SetPlayOnAwake(true);
                              // The object outlives the effect's duration by half a second: a 0.3
                              // second burst is destroyed after 0.8.
                              root.GetApp().Destroy(root, duration + 0.5f);
                          }};
}

// A dark mark left where a bullet struck.
ObjectTemplate Decal(const std::string& path, Color color) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return ObjectTemplate{path, name, [color](SceneObject& root) {
                              // Sixteen times thinner along local z than across, so the mark lies
                              // flat only when z points along the surface normal.
                              root.GetTransform().SetLocalScale(Vector3(0.08f, 0.08f, 0.005f));
                              root.AddComponent<Renderer>(
                                  "Primitive/Cube", std::vector<MaterialPtr>{std::make_shared<Material>("Decal", color)});
                              // Half a minute bounds how many marks pile up under steady fire.
                              root.GetApp().Destroy(root, 30.f);
                          }};
}

// Uses seed + 1 to seed + 8, one per sound set, so callers must space their seeds by at least
// eight.
std::shared_ptr<game::SurfaceData> MakeKind(const SurfaceSound& kind, std::uint32_t seed) {
    auto data = std::make_shared<game::SurfaceData>();
    const std::string name = kind.name;
    data->m_Name = name;
    data->m_Textures = kind.textures;
    data->m_IsPenetrable = kind.penetrable;
    const SynthVoice& step = kind.step;
    const Vector2 loud{0.85f, 1.f}, soft{0.6f, 0.8f}, pitch{0.92f, 1.08f};
    data->m_FootstepSounds = Set(name, "Footstep", step, 4, seed + 1, soft, pitch);
    data->m_JumpSounds = Set(name, "Jump", Scaled(step, 1.2f, 0.8f, 1.3f, 1.1f, 0.8f), 2, seed + 2, soft, pitch);
    // For wood this gives a length of 0.21, a tone of 144 falling to 120 and a gain of 0.9:
    // longer, lower and louder than the step.
    data->m_LandSounds = Set(name, "Land", Scaled(step, 1.5f, 0.7f, 1.7f, 0.8f, 1.2f), 2, seed + 3, loud, pitch);
    // Doubled smoothing reaches the cap for the hard kinds: metal's 0.7 would become 1.4 and is
    // held at 1.
    data->m_BulletImpactSounds = Set(name, "Bullet Impact", Scaled(step, 0.8f, 2.f, 0.6f, 1.6f, 1.2f), 3, seed + 4, loud, pitch);
    data->m_ChopSounds = Set(name, "Chop", Scaled(step, 1.2f, 1.2f, 1.4f, 0.9f, 1.2f), 3, seed + 5, loud, pitch);
    data->m_HitSounds = Set(name, "Hit", Scaled(step, 1.1f, 0.9f, 1.2f, 0.7f, 1.2f), 3, seed + 6, loud, pitch);
    data->m_SpearPenetrationSounds = Set(name, "Spear", Scaled(step, 1.f, 0.6f, 0.8f, 0.6f, 1.2f), 1, seed + 7, loud, pitch);
    data->m_ArrowPenetrationSounds = Set(name, "Arrow", Scaled(step, 0.7f, 0.8f, 0.6f, 1.3f, 1.1f), 1, seed + 8, loud, pitch);
    const std::string effects = "Effects/" + name + "/";
    // Only the decal takes the kind's colour, darkened to about a third; the bursts of different
    // kinds differ in path alone.
    data->m_BulletDecals = {Decal(effects + "Bullet Decal", kind.dust * 0.35f)};
    data->m_BulletImpactFX = {Burst(effects + "Bullet Impact", 0.3f)};
    data->m_ChopFX = {Burst(effects + "Chop", 0.5f)};
    data->m_HitFX = {Burst(effects + "Hit", 0.4f)};
    return data;
}

} // namespace

std::shared_ptr<game::SurfaceDatabase> MakeSurfaceDatabase() {
    auto database = std::make_shared<game::SurfaceDatabase>();
    std::uint32_t seed = 0x5EEDu;
    for (const SurfaceSound& kind : AuthoredKinds()) {
        database->m_Surfaces.push_back(MakeKind(kind, seed));
        // Spacing of 100 leaves ample room for MakeKind's eight. Inserting a kind in the middle
        // shifts the seeds of those after it, the default included, and so changes their clips.
        seed += 100u;
    }
    // Bare earth: what no kind claims.
    SurfaceSound earth{"Default", {}, {.length = 0.14f, .smoothing = 0.12f, .decay = 0.045f, .gain = 0.6f},
                       {0.4f, 0.32f, 0.22f}, true};
    // Kept out of m_Surfaces, so it never takes part in the lookup order.
    database->m_DefaultSurface = MakeKind(earth, seed);
    return database;
}

} // namespace ew::content
