/*
 * Renders one clip sample by sample: seeded noise goes through a one-pole low-pass filter, is
 * mixed with a sine and shaped by the envelope, then the whole buffer is faded and scaled to the
 * wanted gain.
 */
#include "content/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ew::content {

AudioClipPtr SynthClip(std::string name, const SynthVoice& voice, std::uint32_t seed) {
    constexpr float kTwoPi = 6.28318531f;
    constexpr float kAttack = 0.004f;
    const int count = std::max(1, static_cast<int>(voice.length * kSynthSampleRate));
    std::vector<float> samples(static_cast<std::size_t>(count));
    // Xorshift would stay at zero forever, so a zero seed becomes 1.
    std::uint32_t state = seed ? seed : 1u;
    float low = 0.f, phase = 0.f, peak = 0.f;
    const float alpha = std::clamp(voice.smoothing, 0.001f, 1.f);
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kSynthSampleRate;
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float noise = static_cast<float>(state) / 2147483648.f - 1.f;
        low += alpha * (noise - low);
        const float glide = voice.toneEnd > 0.f ? voice.tone + (voice.toneEnd - voice.tone) * (t / voice.length) : voice.tone;
        // The phase is summed step by step, so a gliding frequency bends the wave without jumps.
        phase += kTwoPi * glide / kSynthSampleRate;
        const float tone = voice.tone > 0.f ? std::sin(phase) : 0.f;
        const float envelope = std::min(1.f, t / kAttack) * std::exp(-t / std::max(0.001f, voice.decay));
        const float value = ((1.f - voice.toneMix) * low + voice.toneMix * tone) * envelope;
        samples[static_cast<std::size_t>(i)] = value;
        peak = std::max(peak, std::fabs(value));
    }
    // The last few milliseconds fade out, so a clip never ends on a click.
    const int fade = std::min(count, kSynthSampleRate / 200);
    // At most 110 samples, about 5 ms; the very last one is multiplied by zero.
    for (int i = 0; i < fade; ++i) samples[static_cast<std::size_t>(count - 1 - i)] *= static_cast<float>(i) / fade;
    // A one-sample clip is silent, since the attack starts at zero, and must not be divided by its
    // peak.
    if (peak > 0.f)
        for (float& s : samples) s *= voice.gain / peak;
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), kSynthSampleRate);
}

} // namespace ew::content
