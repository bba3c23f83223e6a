#pragma once
// The device's sounds: every playing voice, the listener, the listener (master) volume, and the
// back end that makes them heard. Audio sources and play-at-point go through it.
//
// Voices advance in the device's unscaled time (sound ignores the time scale) by frame time times
// |pitch|, at each frame end after LateUpdate; a voice started during a frame starts advancing at
// the next frame end. Positional voices fade with distance d from the listener as
// minDistance / clamp(d, minDistance, maxDistance); without a listener they are heard unfaded.
#include "engine/audio/AudioBackend.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"

#include <memory>
#include <vector>

namespace ew {

class AudioListener;
class AudioSource;

class AudioService : public AppService {
public:
    explicit AudioService(App& app) : m_App(app) {}
    ~AudioService() override;

    // The device's service, added (silent, without a back end) on first use.
    static AudioService& Of(App& app);

    // Voices already playing are started again on the new back end.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* Backend() const { return m_Backend.get(); }

    // The master volume, 0..1 (values outside are clamped, NaN is ignored).
    float ListenerVolume() const { return m_ListenerVolume; }
    void SetListenerVolume(float volume);

    // A positional one-shot at a fixed point (minimum distance 1, maximum 500, pitch 1).
    // Returns its voice, or 0 for no clip.
    VoiceId PlayClipAtPoint(const AudioClipPtr& clip, const Vector3& position, float volume = 1.f);

    bool IsPlaying(VoiceId voice) const;
    void Stop(VoiceId voice);
    int VoiceCount() const { return static_cast<int>(m_Voices.size()); }

    // Used by AudioSource and AudioListener.
    VoiceId StartSourceVoice(AudioSource& source, const AudioClipPtr& clip, bool oneShot, float volumeScale);
    void StopSource(const AudioSource& source);
    bool IsSourcePlaying(const AudioSource& source) const;
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);

    ServiceStage Stage() const override { return ServiceStage::Audio; }
    void OnFrameBegin() override;
    void OnFrameEnd() override;

private:
    struct Voice {
        VoiceId id = 0;
        Ref<AudioSource> source; // none for a sound played at a point
        bool fromSource = false;
        bool oneShot = false;
        AudioClipPtr clip;
        float volumeScale = 1.f;
        VoiceParams point;       // the fixed parameters of a sound at a point
        double played = 0.0;     // seconds into the clip
        int64_t startFrame = 0;
        VoiceParams last;
    };

    VoiceId Start(Voice voice);
    VoiceParams ParamsOf(const Voice& voice) const;
    bool ListenerPose(Vector3& position, Quaternion& rotation) const;
    void StopAt(size_t index, bool finished);

    App& m_App;
    std::unique_ptr<AudioBackend> m_Backend;
    std::vector<Voice> m_Voices;
    std::vector<Ref<AudioListener>> m_Listeners;
    float m_ListenerVolume = 1.f;
    VoiceId m_NextVoice = 1;
};

} // namespace ew
