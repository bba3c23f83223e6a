#pragma once
// What happens when a player's health reaches 0, on every copy: the body goes limp (remote
// copies), the parts a dead player does without are switched off, the hub hears Death, and the
// death camera lies on the ground looking up. The owner comes back after a while at one of its
// sleeping bags or at a spawn point.
#include "engine/core/Routine.h"
#include "engine/math/MathTypes.h"
#include "game/core/PlayerBehaviour.h"
#include "game/player/SoundPlayer.h"

#include <vector>

namespace ew {
class AudioSource;
class Collider;
class SceneObject;
} // namespace ew

namespace ew::game {

class PlayerManager;
class Ragdoll;

class PlayerDeathHandler : public PlayerBehaviour {
public:
    static constexpr float kCameraRayHeight = 1.f;   // above the feet
    static constexpr float kCameraRayLength = 1.5f;
    static constexpr float kCameraAboveGround = 0.1f;
    static constexpr float kCameraPitch = -30.f;     // looking up

    Ref<SceneObject> m_Camera; // the death camera; the owner's world camera moves onto it
    Ref<PlayerManager> m_PlayerManager;
    Ref<AudioSource> m_AudioSource;
    SoundPlayer m_DeathAudio; // on every copy
    std::vector<Ref<SceneObject>> m_ObjectsToDisable;
    std::vector<Ref<Component>> m_BehavioursToDisable;
    std::vector<Ref<Collider>> m_CollidersToDisable;
    bool m_EnableRagdoll = false;
    Ref<Ragdoll> m_Ragdoll;
    bool m_AutoRespawn = true;
    float m_RespawnDuration = 10.f;

    bool IsDead() const { return m_Dead; }

protected:
    void Awake() override;

private:
    void OnChanged_Health();
    void On_Death();
    void PlaceDeathCamera();
    Routine C_Respawn();

    bool m_Dead = false;
};

} // namespace ew::game
