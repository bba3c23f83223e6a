/*
 * Holds the settings of a sound emitter and passes playback requests to the audio service, which
 * owns the voices. The service reads the settings back at frame end, so a changed volume, pitch or
 * position reaches sounds already playing. Stopping and querying look the service up without
 * creating it, while starting a sound or enabling a listener creates it on demand.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioService.h"
#include "engine/base/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace ew {

namespace {
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
} // namespace

// NaN and infinities keep the current volume; finite values are clamped.
void AudioSource::SetVolume(float volume) { m_Volume = std::clamp(Finite(volume, m_Volume), 0.f, 1.f); }
void AudioSource::SetPitch(float pitch) { m_Pitch = std::clamp(Finite(pitch, m_Pitch), 0.f, 3.f); }
void AudioSource::SetMinDistance(float distance) {
    m_MinDistance = std::max(0.01f, Finite(distance, m_MinDistance));
    // Raising the minimum past the maximum drags the maximum along: 600 against a maximum of 500
    // leaves both at 600.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
}
void AudioSource::SetMaxDistance(float distance) {
    m_MaxDistance = std::max(m_MinDistance, Finite(distance, m_MaxDistance));
}

void AudioSource::Play() {
    if (!m_Clip) {
        GetLog().Warning("[AudioSource] - '{}' has no clip to play.", GetObject().Name());
        return;
    }
    if (!IsActiveAndEnabled()) {
        GetLog().Warning("[AudioSource] - '{}' is not active and cannot play.", GetObject().Name());
        return;
    }
    // The service stops this source's earlier main voice first, so calling Play again restarts the
    // clip while one-shots sound on.
    AudioService::Of(GetApp()).StartSourceVoice(*this, m_Clip, false, 1.f);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip) {
        GetLog().Warning("[AudioSource] - '{}' was asked to play a one-shot without a clip.", GetObject().Name());
        return;
    }
    if (!IsActiveAndEnabled()) {
        GetLog().Warning("[AudioSource] - '{}' is not active and cannot play.", GetObject().Name());
        return;
    }
    AudioService::Of(GetApp()).StartSourceVoice(*this, clip, true, volumeScale);
}

void AudioSource::Stop() {
    if (auto* s = GetApp().Service<AudioService>()) s->StopSource(*this);
}

bool AudioSource::IsPlaying() const {
    auto* s = GetApp().Service<AudioService>();
    return s && s->IsSourcePlaying(*this);
}

void AudioSource::OnEnable() {
    // Testing the clip here spares a source without one the warning that Play would log.
    if (m_PlayOnAwake && m_Clip) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

void AudioListener::OnEnable() { AudioService::Of(GetApp()).AddListener(*this); }
void AudioListener::OnDisable() {
    if (auto* s = GetApp().Service<AudioService>()) s->RemoveListener(*this);
}

} // namespace ew
