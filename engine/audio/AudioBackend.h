#pragma once
// Where the audio service sends its voices: a recording back end in tests and headless runs,
// a sound device on the desktop. Every call happens on the main thread.
#include "engine/audio/AudioClip.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace ew {

using VoiceId = uint64_t;

// What one playing sound needs from the back end. `gain` is the final loudness: the source's
// volume times any one-shot factor, times the distance rolloff for positional sounds, times
// the listener volume.
struct VoiceParams {
    float volume = 1.f;   // source volume times the one-shot factor
    float pitch = 1.f;
    bool loop = false;
    bool spatial = false; // positional (3D) or not (2D)
    Vector3 position{0.f};
    float minDistance = 1.f;
    float maxDistance = 500.f;
    float gain = 1.f;
    bool operator==(const VoiceParams&) const = default;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Called once per frame before any other call of the frame, with the device's unscaled time.
    virtual void BeginFrame(double /*time*/) {}
    virtual void Start(VoiceId voice, const AudioClip& clip, const VoiceParams& params) = 0;
    // Only when something changed.
    virtual void Update(VoiceId voice, const VoiceParams& params) = 0;
    // finished: the clip reached its end; otherwise it was stopped.
    virtual void Stop(VoiceId voice, bool finished) = 0;
    virtual void SetListener(const Vector3& position, const Quaternion& rotation, float volume) = 0;
};

} // namespace ew
