#pragma once
// The game controller's sound player: interface sounds and other sounds heard the same wherever
// the listener is, on its one non-positional source (the first source on its object when none is
// set).
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ew {
class AudioSource;
}

namespace ew::game {

class AudioUtils : public Component {
public:
    Ref<AudioSource> m_2DSource;

    AudioSource* Source2D() const;
    // Nothing without a clip or a source.
    void Play2D(const AudioClipPtr& clip, float volume = 1.f);

protected:
    void Awake() override;
};

} // namespace ew::game
