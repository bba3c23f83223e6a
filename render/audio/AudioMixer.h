#pragma once
// Mixes the audio service's voices into interleaved stereo floats: each voice resampled from its
// clip's rate by its pitch, at the service's final gain, panned by where it sits left or right
// of the listener when positional. Runs on the main thread; the SDL back end queues its output.
#include "engine/audio/AudioBackend.h"

#include <map>
#include <memory>
#include <vector>

namespace ew::render {

class AudioMixer {
public:
    explicit AudioMixer(int outputRate) : m_Rate(outputRate > 0 ? outputRate : 44100) {}

    int OutputRate() const { return m_Rate; }
    // A clip without samples (known by length only) is kept silent but counted.
    void Start(VoiceId voice, const AudioClip& clip, const VoiceParams& params);
    void Update(VoiceId voice, const VoiceParams& params);
    void Stop(VoiceId voice) { m_Voices.erase(voice); }
    void SetListener(const Vector3& position, const Quaternion& rotation) {
        m_ListenerPosition = position;
        m_ListenerRotation = rotation;
    }
    int VoiceCount() const { return static_cast<int>(m_Voices.size()); }

    // Adds `frames` stereo frames into `out` (2 x frames floats, cleared first), clipped to -1..1.
    // Voices that reach their end without looping are dropped.
    void Mix(float* out, int frames);
    // Left and right gains of a voice as the listener hears it.
    std::pair<float, float> Gains(const VoiceParams& params) const;

private:
    struct Voice {
        std::shared_ptr<const std::vector<float>> samples;
        int rate = 0;
        double position = 0.0; // in samples of the clip
        VoiceParams params;
    };
    int m_Rate;
    std::map<VoiceId, Voice> m_Voices;
    // Samples by clip, so a clip played again and again is copied once.
    std::map<const AudioClip*, std::weak_ptr<const std::vector<float>>> m_SampleCache;
    Vector3 m_ListenerPosition{0.f};
    Quaternion m_ListenerRotation{1.f, 0.f, 0.f, 0.f};
};

} // namespace ew::render
