// The sound device's mixer: gains as the audio service gives them, panning by where a voice is
// beside the listener, resampling by clip rate and pitch, and voices that end or loop.
#include "render/audio/AudioMixer.h"

#include "engine/math/Rotation.h"

#include <gtest/gtest.h>

#include <vector>

namespace ew::render {
namespace {

AudioClip Constant(float value, int samples, int rate) { return AudioClip("Constant", std::vector<float>(static_cast<size_t>(samples), value), rate); }

TEST(AudioMixerTest, FlatVoicesAddAtTheirGainOnBothSidesAndClip) {
    AudioMixer mixer(100);
    AudioClip clip = Constant(0.5f, 100, 100);
    mixer.Start(1, clip, {.gain = 0.5f});
    std::vector<float> out(20);
    mixer.Mix(out.data(), 10);
    for (float s : out) EXPECT_NEAR(s, 0.25f, 1e-6f);
    mixer.Start(2, clip, {.gain = 3.f});
    mixer.Mix(out.data(), 10);
    for (float s : out) EXPECT_EQ(s, 1.f); // 0.25 + 1.5, kept within the device's range
}

TEST(AudioMixerTest, PositionalVoicesPanTowardTheSideTheyAreOn) {
    AudioMixer mixer(44100);
    struct Case { Vector3 at; Quaternion listener; int louder; }; // -1 left, 0 even, 1 right
    const Case cases[] = {{{5.f, 0.f, 0.f}, IdentityRotation(), 1},
                          {{-5.f, 0.f, 0.f}, IdentityRotation(), -1},
                          {{0.f, 0.f, 5.f}, IdentityRotation(), 0},
                          {{5.f, 0.f, 0.f}, Euler(0.f, 180.f, 0.f), -1}, // turned round: the right is now on the left
                          {{0.f, 0.f, 0.f}, IdentityRotation(), 0}};
    for (const auto& c : cases) {
        mixer.SetListener(Vector3(0.f), c.listener);
        auto [left, right] = mixer.Gains({.spatial = true, .position = c.at, .gain = 1.f});
        if (c.louder == 0) {
            EXPECT_NEAR(left, right, 1e-4f);
        } else if (c.louder > 0) {
            EXPECT_GT(right, left * 3.f);
        } else {
            EXPECT_GT(left, right * 3.f);
        }
        EXPECT_NEAR(left * left + right * right, 2.f, 1e-3f); // equal power wherever it is
    }
    auto [l, r] = mixer.Gains({.spatial = false, .position = {5.f, 0.f, 0.f}, .gain = 0.4f});
    EXPECT_EQ(l, 0.4f);
    EXPECT_EQ(r, 0.4f);
}

TEST(AudioMixerTest, VoicesPlayAtTheirClipsRateAndPitchThenEndUnlessLooping) {
    struct Case { int clipRate; float pitch; bool loop; int framesHeard; };
    // A 50-sample clip into a 100 Hz output.
    const Case cases[] = {{100, 1.f, false, 50}, {50, 1.f, false, 100}, {100, 2.f, false, 25}, {100, 1.f, true, 200}};
    for (const auto& c : cases) {
        AudioMixer mixer(100);
        AudioClip clip = Constant(1.f, 50, c.clipRate);
        mixer.Start(7, clip, {.pitch = c.pitch, .loop = c.loop, .gain = 1.f});
        std::vector<float> out(400);
        mixer.Mix(out.data(), 200);
        int heard = 0;
        for (int f = 0; f < 200; ++f)
            if (out[static_cast<size_t>(f) * 2] > 0.f) ++heard;
        EXPECT_NEAR(heard, c.framesHeard, 1) << c.clipRate << " Hz, pitch " << c.pitch;
        EXPECT_EQ(mixer.VoiceCount(), c.loop ? 1 : 0);
    }
}

TEST(AudioMixerTest, UpdatesAndStopsReachTheRightVoice) {
    AudioMixer mixer(100);
    AudioClip clip = Constant(1.f, 1000, 100);
    AudioClip silent("Named only", 2.f); // no samples: nothing to hear, nothing to crash on
    mixer.Start(1, clip, {.gain = 1.f});
    mixer.Start(2, clip, {.gain = 1.f});
    mixer.Start(3, silent, {.gain = 1.f});
    mixer.Update(2, {.gain = 0.f});
    mixer.Stop(1);
    mixer.Update(99, {.gain = 5.f}); // unknown: ignored
    std::vector<float> out(20);
    mixer.Mix(out.data(), 10);
    for (float s : out) EXPECT_EQ(s, 0.f);
    EXPECT_EQ(mixer.VoiceCount(), 2);
}

} // namespace
} // namespace ew::render
