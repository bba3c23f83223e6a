#pragma once
// A particle effect (muzzle flash, chop splinters, fire) as data: it plays for its duration, or
// until stopped when it loops. Times are the device's game time.
#include "engine/core/Component.h"

#include <string>

namespace ew {

class ParticleEffect : public Component {
public:
    ParticleEffect() = default;
    explicit ParticleEffect(float duration, bool loop = false) { SetDuration(duration); m_Loop = loop; }

    float Duration() const { return m_Duration; }
    void SetDuration(float seconds); // at least 0
    bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    bool PlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }

    // Starts again from the beginning.
    void Play();
    void Stop() { m_Playing = false; }
    // Playing and, unless looping, within its duration; never while inactive.
    bool IsPlaying() const;
    // Seconds since the last Play.
    float Time() const;
    int PlayCount() const { return m_PlayCount; }

protected:
    void OnEnable() override;
    void OnDisable() override { m_Playing = false; }

private:
    float m_Duration = 1.f;
    bool m_Loop = false;
    bool m_PlayOnAwake = false;
    bool m_Playing = false;
    double m_StartTime = 0.0;
    int m_PlayCount = 0;
};

} // namespace ew
