/*
 * Turns the playing voices into one stereo buffer. Start files a voice under its id with a shared
 * copy of the clip's samples, Update replaces its parameters, and Mix resamples each voice, scales
 * it by Gains and adds it to the output. Positions advance only in Mix, so voices move on by the
 * frames mixed and not by a clock.
 */
#include "render/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace ew::render {

void AudioMixer::Start(VoiceId voice, const AudioClip& clip, const VoiceParams& params) {
    Voice v;
    auto& cached = m_SampleCache[&clip];
    v.samples = cached.lock();
    // The cache is keyed by address; a different clip may live there now.
    if (!v.samples || v.samples->size() != clip.Samples().size()) {
        v.samples = std::make_shared<const std::vector<float>>(clip.Samples());
        cached = v.samples;
    }
    v.rate = clip.SampleRate();
    v.params = params;
    // Starting an id that is already playing replaces it and begins again at sample 0.
    m_Voices[voice] = std::move(v);
    // Entries whose samples no voice holds any more are swept out; the one just used stays, since
    // its voice holds it.
    if (m_SampleCache.size() > 256) std::erase_if(m_SampleCache, [](auto& e) { return e.second.expired(); });
}

void AudioMixer::Update(VoiceId voice, const VoiceParams& params) {
    // Mix may already have dropped a voice that ended, so an unknown id is ignored.
    auto it = m_Voices.find(voice);
    if (it != m_Voices.end()) it->second.params = params;
}

std::pair<float, float> AudioMixer::Gains(const VoiceParams& params) const {
    float gain = std::max(0.f, params.gain);
    if (!params.spatial) return {gain, gain};
    Vector3 local = glm::inverse(m_ListenerRotation) * (params.position - m_ListenerPosition);
    float length = glm::length(local);
    float pan = length > 1e-4f ? std::clamp(local.x / length, -1.f, 1.f) : 0.f;
    // Equal power: a sound straight ahead is as loud as one off to a side.
    float angle = (pan + 1.f) * 0.25f * 3.14159265f;
    return {gain * std::cos(angle) * 1.41421356f, gain * std::sin(angle) * 1.41421356f};
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.f);
    for (auto it = m_Voices.begin(); it != m_Voices.end();) {
        Voice& v = it->second;
        const auto& s = *v.samples;
        if (s.empty() || v.rate <= 0) {
            ++it;
            continue;
        }
        auto [left, right] = Gains(v.params);
        // Clip samples per output frame: a 22050 Hz clip on a 44100 Hz output moves 0.5 at pitch
        // 1. A negative pitch plays forwards at its magnitude.
        double step = static_cast<double>(v.rate) / m_Rate * std::max(0.f, std::fabs(v.params.pitch));
        bool ended = false;
        const double length = static_cast<double>(s.size());
        for (int f = 0; f < frames; ++f) {
            if (v.position >= length) {
                if (!v.params.loop) {
                    ended = true;
                    break;
                }
                // Keeps the overshoot, so position 100.25 in a 100-sample loop goes on at 0.25.
                v.position = std::fmod(v.position, length);
            }
            auto i = static_cast<size_t>(v.position);
            float t = static_cast<float>(v.position - static_cast<double>(i));
            float next = i + 1 < s.size() ? s[i + 1] : (v.params.loop ? s[0] : 0.f);
            float sample = s[i] + (next - s[i]) * t;
            out[f * 2] += sample * left;
            out[f * 2 + 1] += sample * right;
            v.position += step;
        }
        it = ended ? m_Voices.erase(it) : std::next(it);
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

} // namespace ew::render
