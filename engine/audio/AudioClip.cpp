/*
 * Builds immutable clips, either from a bare length or from samples. Both free functions hand out
 * shared const clips, and the tone maker synthesises its samples first, then lets the sample
 * constructor derive the length from them.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace ew {

// A NaN, infinite or negative length becomes 0, so code that times a voice can compare against it.
AudioClip::AudioClip(std::string name, float lengthSeconds)
    : m_Name(std::move(name)), m_Length(std::isfinite(lengthSeconds) ? std::max(0.f, lengthSeconds) : 0.f) {}

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : m_Name(std::move(name)), m_SampleRate(std::max(1, sampleRate)), m_Samples(std::move(samples)) {
    m_Length = static_cast<float>(m_Samples.size()) / static_cast<float>(m_SampleRate);
}

AudioClipPtr MakeClip(std::string name, float lengthSeconds) {
    return std::make_shared<const AudioClip>(std::move(name), lengthSeconds);
}

AudioClipPtr MakeToneClip(std::string name, float lengthSeconds, float frequencyHz, int sampleRate) {
    sampleRate = std::max(1, sampleRate);
    const int count = std::max(0, static_cast<int>(std::lround(std::max(0.f, lengthSeconds) * sampleRate)));
    // Capped at half the clip so the two ramps do not overlap, and at least 1 because the envelope
    // divides by it.
    const int fade = std::max(1, std::min(count / 2, sampleRate / 200)); // 5 ms, no clicks
    std::vector<float> samples(count);
    const double step = 2.0 * 3.14159265358979323846 * frequencyHz / sampleRate;
    for (int i = 0; i < count; ++i) {
        double envelope = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - 1 - i) / fade});
        samples[i] = static_cast<float>(0.5 * envelope * std::sin(step * i));
    }
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), sampleRate);
}

} // namespace ew
