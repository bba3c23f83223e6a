#pragma once
// The game controller's sound player: interface sounds and other sounds heard the same wherever
// the listener is, on its one non-positional source (the first source on its object when none is
// set).
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/core/Gunshot.h"
#include "game/core/Value.h"

namespace ew {
class AudioSource;
}

namespace ew::game {

class AudioUtils : public Component {
public:
    Ref<AudioSource> m_2DSource;
    // The last shot of a gun on this device; creatures within hearing go to look. Set it with
    // SetAndForceUpdate, so two shots from one place are both heard.
    Value<Gunshot> LastGunshot;

    AudioSource* Source2D() const;
    // Nothing without a clip or a source.
    void Play2D(const AudioClipPtr& clip, float volume = 1.f);

protected:
    void Awake() override;
};

} // namespace ew::game
