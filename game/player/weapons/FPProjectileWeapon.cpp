/*
 * Launches networked projectiles for weapons that must be aimed first. Each weapon adds a start
 * tryer to the player's Aim, and an attack goes through only while Aim is active and the cooldown
 * is over. The bow spawns its projectile at once, the spear from a routine after a delay; both use
 * SpawnProjectile, which aims, instantiates, launches and then wears the weapon.
 */
#include "game/player/weapons/FPProjectileWeapon.h"

#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "game/core/PlayerEventHandler.h"
#include "game/player/weapons/ShaftedProjectile.h"
#include "game/player/weapons/WeaponRays.h"
#include "net/client/NetworkService.h"

namespace ew::game {

void FPProjectileWeapon::Awake() {
    FPWeaponBase::Awake();
    if (PlayerEventHandler* player = Player()) player->Aim.AddStartTryer(Tryer<>(*this, &FPProjectileWeapon::TryStart_Aim));
}

bool FPProjectileWeapon::SpawnProjectile(Camera& camera, const std::string& name) {
    App& app = GetApp();
    PlayerEventHandler* player = Player();
    const Ray ray = camera.ViewportPointToRay(Vector3(0.5f, 0.5f, 0.f));
    RaycastHit hit;
    // When the ray hits nothing, the target is the point at full range along it, so a shot at the
    // sky still has a direction.
    const Vector3 target = RaycastPast(app, ray, m_MaxDistance, m_Mask, player ? &player->GetObject() : nullptr, hit)
                               ? hit.point
                               : ray.GetPoint(m_MaxDistance);
    const Vector3 spawn = GetTransform().Position() + camera.GetTransform().TransformVector(m_SpawnOffset);
    // The projectile starts beside the view ray, not on it. Turning it from its own spawn point to
    // the target makes its heading meet the crosshair's point.
    const Vector3 toTarget = target - spawn;
    const Quaternion rotation =
        glm::length(toTarget) > 1e-4f ? LookRotation(toTarget) : camera.GetTransform().Rotation();

    auto* network = app.Service<net::NetworkService>();
    SceneObject* projectile = network ? network->Instantiate("Pickups/" + name, spawn, rotation, 0) : nullptr;
    // Returning here skips Wear, so a launch that made no object costs no durability.
    if (!projectile) {
        GetLog().Error("'{}' could not launch 'Pickups/{}': no room service or no such template", GetObject().Name(), name);
        return false;
    }
    if (auto* flight = projectile->GetComponentInChildren<ShaftedProjectile>(true)) flight->Launch(player);
    else GetLog().Error("'Pickups/{}' has no projectile flight; it stays where it was made", name);
    Wear();
    return true;
}

// ---- bow

bool FPBow::TryStart_Aim() {
    // The tryer is registered in Awake, drawn or not, so a bow that is not in hand must agree or
    // it would refuse aiming for another weapon.
    if (!IsEnabled()) return true;
    m_StretchAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, Source());
    return Time().Time() >= m_NextTimeCanShoot;
}

bool FPBow::TryAttackOnce(Camera& camera) {
    PlayerEventHandler* player = Player();
    const double now = Time().Time();
    if (!player || !player->Aim.Active() || now < m_NextTimeCanShoot) return false;
    m_ReleaseAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, Source());
    if (m_ArrowPrefab.empty())
        GetLog().Error("The bow '{}' has no arrow template assigned; nothing is shot", GetObject().Name());
    else
        SpawnProjectile(camera, m_ArrowPrefab);
    // Set before the aim is stopped, so an attempt to aim again straight away meets the new
    // cooldown: with 1 second, a shot at 20 allows aiming from 21.
    m_NextTimeCanShoot = now + m_MinTimeBetweenShots;
    player->Aim.ForceStop();
    m_Attack.Send();
    return true;
}

// ---- spear

bool FPSpear::TryStart_Aim() {
    if (!IsEnabled()) return true;
    return Time().Time() >= m_NextTimeCanThrow;
}

bool FPSpear::TryAttackOnce(Camera& camera) {
    PlayerEventHandler* player = Player();
    const double now = Time().Time();
    if (!player || !player->Aim.Active() || now < m_NextTimeCanThrow) return false;
    m_ThrowAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, Source());
    StartRoutine(C_Throw(Ref<Camera>(camera)));
    // Counted from the attack, not from the spawn: with a delay of 0.3 and a cooldown of 1.5, a
    // throw at 10 makes the spear at 10.3 and allows the next at 11.5.
    m_NextTimeCanThrow = now + m_MinTimeBetweenThrows;
    player->Aim.ForceStop();
    m_Attack.Send();
    return true;
}

// The Ref is taken by value so that it lives in the routine across the wait. The aim is worked out
// after the delay, from where the camera looks by then.
Routine FPSpear::C_Throw(Ref<Camera> camera) {
    co_await WaitSeconds(m_SpawnDelay);
    Camera* c = camera.Get();
    if (!c) co_return;
    if (m_SpearPrefab.empty()) {
        GetLog().Error("The spear '{}' has no spear template assigned; nothing is thrown", GetObject().Name());
        co_return;
    }
    SpawnProjectile(*c, m_SpearPrefab);
}

} // namespace ew::game
