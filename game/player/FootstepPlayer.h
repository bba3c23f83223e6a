#pragma once
// Steps, jumps and landings of a player, from the surface under its feet: a step each time the
// grounded player has covered a step length, alternately on the left and the right foot; a jump
// sound when a jump starts; a landing sound for a landing hard enough.
#include "engine/core/Object.h"
#include "engine/physics/PhysicsLayers.h"
#include "game/core/PlayerBehaviour.h"
#include "game/player/SoundPlayer.h"

namespace ew {
class AudioSource;
}

namespace ew::game {

class SurfaceData;

class FootstepPlayer : public PlayerBehaviour {
public:
    enum class FootType : std::int32_t { Left = 0, Right = 1 };

    ItemSelectionMethod m_FootstepSelectionMethod = ItemSelectionMethod::RandomlyButExcludeLast;
    float m_LandSpeedThreeshold = 3.f; // m/s
    LayerMask m_Mask = kAllLayers;     // what the ground ray hits
    Ref<AudioSource> m_AudioSource;    // jumps and landings
    float m_WalkStepLength = 1.7f;     // m
    float m_RunStepLength = 2.f;       // m
    float m_WalkVolumeFactor = 0.5f;
    float m_RunVolumeFactor = 1.f;

    static constexpr const char* kLeftFootName = "Left Foot Footstep";
    static constexpr const char* kRightFootName = "Right Foot Footstep";

    AudioSource* LeftFootSource() const { return m_LeftFootSource.Get(); }
    AudioSource* RightFootSource() const { return m_RightFootSource.Get(); }
    FootType LastGroundedFoot() const { return m_LastFroundedFoot; }
    float AccumulatedDistance() const { return m_AccumulatedDistance; }

    // The surface 0.1 m above the player's feet, down to 1 m; none over nothing, or without a
    // surface database (with a warning).
    SurfaceData* SurfaceBelow() const;

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    AudioSource* MakeFootSource(const char* name, float x);
    void PlayFootstep();
    void On_JumpStart();
    void On_Land(const float& speed);

    Ref<AudioSource> m_LeftFootSource;
    Ref<AudioSource> m_RightFootSource;
    FootType m_LastFroundedFoot = FootType::Left;
    float m_AccumulatedDistance = 0.f;
};

} // namespace ew::game
