/*
 * Picks a clip index by the selection method, remembers it and plays that clip with a random
 * volume. The three play methods share Choose, which relies on CalculateNextClipToPlay, and differ
 * in where the sound goes. Play also draws a pitch for its source.
 */
#include "game/player/SoundPlayer.h"

#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/core/App.h"
#include "game/core/AudioUtils.h"
#include "game/core/GameController.h"

#include <utility>

namespace ew::game {

namespace {
float InRange(Random& random, const Vector2& range) { return random.Range(range.x, range.y); }
} // namespace

int SoundPlayer::CalculateNextClipToPlay(ItemSelectionMethod method, Random& random) {
    const int n = static_cast<int>(m_Sounds.size());
    if (n <= 0) return -1;
    if (n == 1 || method == ItemSelectionMethod::Randomly) return random.Range(0, n);
    // With three clips and a last index of 2 this gives 6 % 3 = 0, so the sequence wraps to the
    // first.
    if (method == ItemSelectionMethod::InSequence) return (m_LastSoundPlayed + 1 + n) % n;
    // The last one goes to the front and is left out of the draw.
    const int last = m_LastSoundPlayed >= 0 && m_LastSoundPlayed < n ? m_LastSoundPlayed : 0;
    // This reorders m_Sounds itself: A B C D with last index 2 becomes C B A D, and the draw is
    // from 1 to 3. A later InSequence follows the new order.
    std::swap(m_Sounds[static_cast<std::size_t>(last)], m_Sounds[0]);
    return random.Range(1, n);
}

const AudioClipPtr* SoundPlayer::Choose(ItemSelectionMethod method, Random& random) {
    const int index = CalculateNextClipToPlay(method, random);
    if (index < 0) return nullptr;
    // Stored even when the entry turns out to hold no clip, so a sequence moves on past it.
    m_LastSoundPlayed = index;
    const AudioClipPtr& clip = m_Sounds[static_cast<std::size_t>(index)];
    // The pointer leads into m_Sounds and holds only while that list is unchanged.
    return clip ? &clip : nullptr;
}

void SoundPlayer::Play(ItemSelectionMethod method, AudioSource* audioSource, float volumeFactor) {
    if (!audioSource || m_Sounds.empty()) return;
    Random& random = audioSource->GetApp().GetRandom();
    const AudioClipPtr* clip = Choose(method, random);
    if (!clip) return;
    audioSource->SetPitch(InRange(random, m_PitchRange));
    audioSource->PlayOneShot(*clip, InRange(random, m_VolumeRange) * volumeFactor);
}

void SoundPlayer::PlayAtPosition(App& app, ItemSelectionMethod method, const Vector3& position, float volumeFactor) {
    if (m_Sounds.empty()) return;
    const AudioClipPtr* clip = Choose(method, app.GetRandom());
    if (!clip) return;
    AudioService::Of(app).PlayClipAtPoint(*clip, position, InRange(app.GetRandom(), m_VolumeRange) * volumeFactor);
}

void SoundPlayer::Play2D(App& app, ItemSelectionMethod method) {
    if (m_Sounds.empty()) return;
    const AudioClipPtr* clip = Choose(method, app.GetRandom());
    if (!clip) return;
    if (AudioUtils* audio = GameController::Audio(app)) audio->Play2D(*clip, InRange(app.GetRandom(), m_VolumeRange));
}

} // namespace ew::game
