#pragma once
// The audio service's back end on a sound device through SDL2. Mixing happens on the main
// thread at each frame's start, a little ahead of what the device has left to play, and the
// result is queued; no audio callback thread shares anything with the game.
#include "engine/audio/AudioBackend.h"
#include "engine/base/Log.h"
#include "render/audio/AudioMixer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ew::render {

class SdlAudioBackend : public AudioBackend {
public:
    // None (logged) when no sound device opens, with `why` in a few words; the game then plays
    // silently.
    static std::unique_ptr<SdlAudioBackend> Open(Log& log, std::string& why);
    ~SdlAudioBackend() override;

    void BeginFrame(double time) override;
    void Start(VoiceId voice, const AudioClip& clip, const VoiceParams& params) override { m_Mixer.Start(voice, clip, params); }
    void Update(VoiceId voice, const VoiceParams& params) override { m_Mixer.Update(voice, params); }
    void Stop(VoiceId voice, bool) override { m_Mixer.Stop(voice); }
    void SetListener(const Vector3& position, const Quaternion& rotation, float) override { m_Mixer.SetListener(position, rotation); }

private:
    SdlAudioBackend(uint32_t device, int rate) : m_Device(device), m_Mixer(rate) {}

    uint32_t m_Device;
    AudioMixer m_Mixer;
    std::vector<float> m_Buffer;
};

} // namespace ew::render
