/*
 * Plays one-shot sounds through a single source, which Awake settles on and makes non-positional.
 */
#include "game/core/AudioUtils.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

namespace ew::game {

void AudioUtils::Awake() {
    if (!m_2DSource) m_2DSource = Ref<AudioSource>(GetComponent<AudioSource>());
    // Applies to a source set beforehand as well as to one found above.
    if (AudioSource* source = m_2DSource.Get()) source->SetSpatial(false);
}

AudioSource* AudioUtils::Source2D() const { return m_2DSource.Get(); }

void AudioUtils::Play2D(const AudioClipPtr& clip, float volume) {
    AudioSource* source = m_2DSource.Get();
    if (!clip || !source) return;
    source->PlayOneShot(clip, volume);
}

} // namespace ew::game
