#pragma once
// A sound set: one clip out of several, played with some variation of volume and pitch, on a
// source, at a point in the world or without position through the game controller's sound player.
#include "engine/audio/AudioClip.h"
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <vector>

namespace ew {
class App;
class AudioSource;
class Random;
} // namespace ew

namespace ew::game {

enum class ItemSelectionMethod : std::int32_t { Randomly = 0, RandomlyButExcludeLast = 1, InSequence = 2 };

enum class SoundType : std::int32_t {
    Footstep = 0,
    BulletImpact = 1,
    Chop = 2,
    Hit = 3,
    Jump = 4,
    Land = 5,
    SpearPenetration = 6,
    ArrowPenetration = 7,
};

class SoundPlayer {
public:
    std::vector<AudioClipPtr> m_Sounds;
    Vector2 m_VolumeRange{1.f, 1.f}; // minimum, maximum
    Vector2 m_PitchRange{1.f, 1.f};
    std::int32_t m_LastSoundPlayed = 0;

    // On the source, with a random pitch and a random volume times volumeFactor. Nothing without a
    // source or without clips.
    void Play(ItemSelectionMethod method, AudioSource* audioSource, float volumeFactor = 1.f);
    // Once at a world point, at a random volume times volumeFactor (pitch unchanged).
    void PlayAtPosition(App& app, ItemSelectionMethod method, const Vector3& position, float volumeFactor = 1.f);
    // Without position, on the game controller's sound player, if the scene has one.
    void Play2D(App& app, ItemSelectionMethod method);

    // The index of the clip to play next. RandomlyButExcludeLast moves the last clip played to the
    // front of the list and picks from the rest, so no clip plays twice in a row.
    int CalculateNextClipToPlay(ItemSelectionMethod method, Random& random);

private:
    // The chosen clip, remembered as the last one played; none without clips.
    const AudioClipPtr* Choose(ItemSelectionMethod method, Random& random);
};

} // namespace ew::game
