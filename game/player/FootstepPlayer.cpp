/*
 * Turns movement into surface sounds. While the player is grounded, FixedUpdate adds up the
 * distance covered, and passing the step length plays one footstep and restarts the count; jumps
 * and landings arrive through the callbacks hooked up in Start. Each sound first looks up the
 * surface below, and without one nothing plays. Footsteps come from the two sources made in Start,
 * jumps and landings from m_AudioSource.
 */
#include "game/player/FootstepPlayer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Ray.h"
#include "game/core/GameController.h"
#include "game/core/PlayerEventHandler.h"
#include "game/player/SurfaceDatabase.h"

namespace ew::game {

AudioSource* FootstepPlayer::MakeFootSource(const char* name, float x) {
    SceneObject& foot = GetScene().CreateObject(name, &GetObject());
    foot.GetTransform().SetLocalPosition(Vector3(x, 0.f, 0.f));
    auto& source = foot.AddComponent<AudioSource>();
    source.SetSpatial(true);
    source.SetVolume(1.f);
    source.SetMinDistance(3.f);
    return &source;
}

void FootstepPlayer::Start() {
    if (PlayerEventHandler* player = Player()) {
        player->Jump.AddStartListener(Callback<>(*this, &FootstepPlayer::On_JumpStart));
        player->Land.AddListener(Callback<float>(*this, &FootstepPlayer::On_Land));
    }
    m_LeftFootSource = Ref<AudioSource>(MakeFootSource(kLeftFootName, -0.2f));
    m_RightFootSource = Ref<AudioSource>(MakeFootSource(kRightFootName, 0.2f));
}

void FootstepPlayer::FixedUpdate() {
    PlayerEventHandler* player = Player();
    if (!player || !player->IsGrounded.Get()) return;
    // At 5 m/s and a 0.02 s physics step this adds 0.1 m, so a 2 m running step comes about every
    // 20 physics steps.
    m_AccumulatedDistance += Magnitude(player->Velocity.Get()) * Time().FixedDeltaTime();
    const bool running = player->Run.Active();
    if (m_AccumulatedDistance > (running ? m_RunStepLength : m_WalkStepLength)) {
        PlayFootstep();
        m_AccumulatedDistance = 0.f;
    }
}

SurfaceData* FootstepPlayer::SurfaceBelow() const {
    const SurfaceDatabase* database = GameController::SurfaceDatabase(GetApp());
    if (!database) {
        GetLog().Warning("No surface database found! can't play any footsteps...");
        return nullptr;
    }
    // The start is lifted a little so that the ray does not begin on or just under the ground it
    // has to hit.
    const Ray ray{GetTransform().Position() + Vector3(0.f, 0.1f, 0.f), Vector3(0.f, -1.f, 0.f)};
    return database->GetSurfaceData(GetApp(), ray, 1.f, m_Mask);
}

void FootstepPlayer::PlayFootstep() {
    SurfaceData* surface = SurfaceBelow();
    // The foot does not change here, but the caller still resets the distance, so the next try
    // comes a full step later.
    if (!surface) return;
    const PlayerEventHandler* player = Player();
    const float volume = player && player->Run.Active() ? m_RunVolumeFactor : m_WalkVolumeFactor;
    // The feet take turns.
    const bool right = m_LastFroundedFoot == FootType::Left;
    surface->PlaySound(m_FootstepSelectionMethod, SoundType::Footstep, volume,
                       right ? m_RightFootSource.Get() : m_LeftFootSource.Get());
    m_LastFroundedFoot = right ? FootType::Right : FootType::Left;
}

void FootstepPlayer::On_JumpStart() {
    if (SurfaceData* surface = SurfaceBelow())
        surface->PlaySound(ItemSelectionMethod::RandomlyButExcludeLast, SoundType::Jump, 1.f, m_AudioSource.Get());
}

void FootstepPlayer::On_Land(const float& speed) {
    // Written as a negation so that a speed that is not a number is dropped too.
    if (!(speed >= m_LandSpeedThreeshold)) return;
    if (SurfaceData* surface = SurfaceBelow())
        surface->PlaySound(ItemSelectionMethod::RandomlyButExcludeLast, SoundType::Land, 1.f, m_AudioSource.Get());
    // A hard landing counts as a step; a softer one keeps the distance gathered so far.
    m_AccumulatedDistance = 0.f;
}

} // namespace ew::game
