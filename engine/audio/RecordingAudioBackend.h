#pragma once
// A back end that plays nothing and keeps a journal of what it was asked to play, for tests
// and headless devices.
#include "engine/audio/AudioBackend.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

class App;

struct AudioRecord {
    enum class Kind { Start, Update, Stop, Finish };
    Kind kind = Kind::Start;
    VoiceId voice = 0;
    std::string clip;
    VoiceParams params;
    double time = 0.0; // the device's unscaled time of the frame
};

class RecordingAudioBackend : public AudioBackend {
public:
    void BeginFrame(double time) override { m_Time = time; }
    void Start(VoiceId voice, const AudioClip& clip, const VoiceParams& params) override;
    void Update(VoiceId voice, const VoiceParams& params) override;
    void Stop(VoiceId voice, bool finished) override;
    void SetListener(const Vector3& position, const Quaternion& rotation, float volume) override;

    const std::vector<AudioRecord>& Records() const { return m_Records; }
    // Starts of that clip, in order.
    std::vector<AudioRecord> Starts(std::string_view clip = {}) const;
    int StartCount(std::string_view clip = {}) const { return static_cast<int>(Starts(clip).size()); }
    // Voices sounding now, with their latest parameters.
    struct Sounding { std::string clip; VoiceParams params; };
    const std::map<VoiceId, Sounding>& Playing() const { return m_Playing; }
    bool IsPlaying(std::string_view clip) const;
    float ListenerVolume() const { return m_ListenerVolume; }
    const Vector3& ListenerPosition() const { return m_ListenerPosition; }
    void Clear() { m_Records.clear(); }

private:
    std::vector<AudioRecord> m_Records;
    std::map<VoiceId, Sounding> m_Playing;
    double m_Time = 0.0;
    float m_ListenerVolume = 1.f;
    Vector3 m_ListenerPosition{0.f};
};

// Gives the device an audio service that records into a new recording back end.
RecordingAudioBackend& InstallRecordingAudio(App& app);

} // namespace ew
