#pragma once
// A sound emitter on a scene object: one main clip (Play, Stop, looping or not) and any number
// of one-shots over it, all following the object's position when positional.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace ew {

class AudioSource : public Component {
public:
    AudioSource() = default;

    const AudioClipPtr& Clip() const { return m_Clip; }
    // Takes effect at the next Play.
    void SetClip(AudioClipPtr clip) { m_Clip = std::move(clip); }
    float Volume() const { return m_Volume; }
    void SetVolume(float volume);      // 0..1
    float Pitch() const { return m_Pitch; }
    void SetPitch(float pitch);        // 0..3; also the playback speed
    bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    // Positional (3D) sounds fade with distance; others (2D) are heard the same everywhere.
    bool Spatial() const { return m_Spatial; }
    void SetSpatial(bool spatial) { m_Spatial = spatial; }
    float MinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance); // at least 0.01
    float MaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance); // at least the minimum distance
    bool PlayOnAwake() const { return m_PlayOnAwake; }
    // Plays the clip whenever the source becomes active.
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }

    // (Re)starts the main clip. Logged and ignored without a clip or while inactive.
    void Play();
    // Plays the clip once over whatever is playing, at Volume() times volumeScale.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.f);
    // Stops the main clip and every one-shot.
    void Stop();
    // True while the main clip or any one-shot is sounding.
    bool IsPlaying() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioClipPtr m_Clip;
    float m_Volume = 1.f;
    float m_Pitch = 1.f;
    bool m_Loop = false;
    bool m_Spatial = false;
    float m_MinDistance = 1.f;
    float m_MaxDistance = 500.f;
    bool m_PlayOnAwake = false;
};

// Where the device hears from; the first active one counts.
class AudioListener : public Component {
protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace ew
