/*
 * Carries a player through death once. The health listener sees 0 and raises m_Dead, then the
 * sound plays, parts are switched off, the respawn routine starts, Death is sent and the death
 * camera is placed, in that order. The routine waits out m_RespawnDuration, with the on-screen
 * countdown filling its end, and hands over to the player manager. Nothing here lowers m_Dead
 * again, so coming back does not re-arm this instance.
 */
#include "game/player/PlayerDeathHandler.h"

#include "engine/base/Log.h"
#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/core/GameController.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/player/DamageGUI.h"
#include "game/player/DeathParts.h"
#include "game/player/PlayerManager.h"
#include "game/player/Ragdoll.h"
#include "game/player/RespawnTimer.h"

#include <algorithm>

namespace ew::game {

void PlayerDeathHandler::Awake() {
    PlayerBehaviour::Awake();
    if (m_EnableRagdoll && !m_Ragdoll) GetLog().Error("The ragdoll option has been enabled but no ragdoll object is assigned!");
    if (PlayerEventHandler* player = Player())
        player->Health.AddChangeListener(Callback<>(*this, &PlayerDeathHandler::OnChanged_Health));
}

void PlayerDeathHandler::OnChanged_Health() {
    const PlayerEventHandler* player = Player();
    if (player && player->Health.Get() == 0.f && !m_Dead) On_Death();
}

void PlayerDeathHandler::On_Death() {
    m_Dead = true;
    PlayerEventHandler* player = Player();
    m_DeathAudio.Play(ItemSelectionMethod::Randomly, m_AudioSource.Get());
    if (m_EnableRagdoll)
        if (Ragdoll* ragdoll = m_Ragdoll.Get()) ragdoll->Enable();
    DisableForDeath(m_ObjectsToDisable, m_BehavioursToDisable, m_CollidersToDisable);
    if (m_AutoRespawn) StartRoutine(C_Respawn());
    if (player) player->Death.Send();
    PlaceDeathCamera();
}

void PlayerDeathHandler::PlaceDeathCamera() {
    SceneObject* deathCamera = m_Camera.Get();
    if (!deathCamera) return;
    const Vector3 feet = GetTransform().Position();
    RaycastHit hit;
    const Ray ray{feet + Vector3(0.f, kCameraRayHeight, 0.f), Vector3(0.f, -1.f, 0.f)};
    // The ray starts 1 above the feet and is 1.5 long, so it finds ground down to 0.5 below them.
    // Without a hit the death camera keeps its pose, but the steps after this still run.
    if (PhysicsWorld::Of(GetApp()).Raycast(ray, hit, kCameraRayLength)) {
        const float yaw = GetApp().GetRandom().Range(-180.f, 180.f);
        deathCamera->GetTransform().SetPositionAndRotation(hit.point + Vector3(0.f, kCameraAboveGround, 0.f),
                                                           Euler(kCameraPitch, yaw, 0.f));
    }
    // The owner sees the world through it until it comes back.
    if (!m_AutoRespawn) return;
    Camera* world = GameController::WorldCamera(GetApp());
    // Only a world camera that hangs under this player is taken over; one attached elsewhere stays
    // where it is.
    if (!world || !world->GetTransform().IsChildOf(GetTransform())) return;
    Transform& node = world->GetTransform();
    node.SetParent(&deathCamera->GetTransform(), false);
    // With a zero local pose the world camera sits exactly at the death camera, whatever offset it
    // had under the player.
    node.SetLocalPosition(Vector3(0.f));
    node.SetLocalRotation(IdentityRotation());
}

Routine PlayerDeathHandler::C_Respawn() {
    // The two waits add up to m_RespawnDuration: with 10 seconds and a countdown of c, the first
    // lasts 10 - c and the second c. A duration shorter than the countdown makes the first wait 0.
    const float countdown = std::min(m_RespawnDuration, static_cast<float>(RespawnTimer::kSeconds));
    co_await WaitSeconds{m_RespawnDuration - countdown};
    if (DamageGUI* screen = MonoSingleton<DamageGUI>::Instance(GetApp())) screen->ShowRespawnCountdown();
    co_await WaitSeconds{countdown};
    if (PlayerEventHandler* player = Player()) player->Respawn.Send();
    if (PlayerManager* manager = m_PlayerManager.Get()) manager->Respawn();
    else GetLog().Error("The dead player '{}' has no player manager to respawn through", GetObject().Name());
}

} // namespace ew::game
