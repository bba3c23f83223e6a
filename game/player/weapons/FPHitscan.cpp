/*
 * Fires a gun's shots as rays. TryAttackOnce checks the time and the magazine, then calls Shoot
 * directly or lets C_Burst call it round by round; TryAttackContinuously goes the same way except
 * for semi-automatic guns. Shoot does what happens once per shot, such as the sound, the flash and
 * the spent round, and calls ShootRay for each of the m_RayCount rays. ShootRay applies damage or
 * a push, marks the surface and spawns the tracer. m_NextTimeCanFire is the shared gate between
 * attacks.
 */
#include "game/player/weapons/FPHitscan.h"

#include "engine/base/Random.h"
#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "game/core/AudioUtils.h"
#include "game/core/GameController.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/ItemProperty.h"
#include "game/items/SavableItem.h"
#include "game/player/HitBox.h"
#include "game/player/RaycastManager.h"
#include "game/player/SurfaceDatabase.h"
#include "game/player/weapons/WeaponManager.h"
#include "game/player/weapons/WeaponRays.h"

#include <algorithm>

namespace ew::game {

float RayImpact::GetDamageAtDistance(float distance, float maxDistance) const {
    // Guards the division below; a gun without range does no damage.
    if (maxDistance <= 0.f) return 0.f;
    // With the default curve, a hit at 120 of 150 is at fraction 0.8, where the curve gives 0.5:
    // 15 * 0.5 = 7.5 damage. The clamp keeps the fraction between 0 and 1.
    return m_MaxDamage * m_DistanceCurve.Evaluate(std::clamp(distance, 0.f, maxDistance) / maxDistance);
}

float RayImpact::GetImpulseAtDistance(float distance, float maxDistance) const {
    if (maxDistance <= 0.f) return 0.f;
    return m_MaxImpulse * m_DistanceCurve.Evaluate(std::clamp(distance, 0.f, maxDistance) / maxDistance);
}

float FPHitscan::MinTimeBetweenShots() const {
    switch (m_FireMode) {
    // By default 0.3 + 0.35 = 0.65 seconds, counted from the first round of the burst.
    case ET::FireMode::Burst: return m_BurstDuration + m_BurstPause;
    // 450 rounds a minute give 60 / 450, about 0.13 seconds. A rate of 0 or less falls back to the
    // single-shot time.
    case ET::FireMode::FullAuto: return m_RoundsPerMinute > 0.f ? 60.f / m_RoundsPerMinute : m_FireDuration;
    case ET::FireMode::SemiAuto: break;
    }
    return m_FireDuration;
}

WeaponManager* FPHitscan::Manager() const {
    if (WeaponManager* manager = m_WeaponManager.Get()) return manager;
    return GetComponentInParent<WeaponManager>(true);
}

std::optional<int> FPHitscan::RoundsLeft() const {
    const SavableItem* item = CorrespondingItem().get();
    std::shared_ptr<ItemProperty::Value> magazine;
    if (!item || !item->FindPropertyValue(kMagazine, magazine)) return std::nullopt;
    return magazine->IntRange().Current();
}

bool FPHitscan::CanBeUsed() const {
    const std::optional<int> rounds = RoundsLeft();
    // No magazine at all means unlimited use, which differs from a magazine at 0.
    return !rounds || *rounds > 0;
}

void FPHitscan::On_Draw(std::shared_ptr<SavableItem> item) {
    FPWeaponBase::On_Draw(std::move(item));
    if (RaycastManager* rays = Rays()) rays->SetAimRayLength(m_MaxDistance);
}

bool FPHitscan::TryAttackOnce(Camera& camera) {
    const double now = Time().Time();
    // A refused try leaves the gate where it is, so holding the trigger does not delay the next
    // shot.
    if (now < m_NextTimeCanFire || !CanBeUsed()) return false;
    m_NextTimeCanFire = now + MinTimeBetweenShots();
    if (m_FireMode == ET::FireMode::Burst) StartRoutine(C_Burst(Ref<Camera>(camera)));
    else Shoot(camera);
    return true;
}

bool FPHitscan::TryAttackContinuously(Camera& camera) {
    if (m_FireMode == ET::FireMode::SemiAuto) return false;
    return TryAttackOnce(camera);
}

// Takes a Ref and reads it anew for each round, since the camera can disappear during a wait.
Routine FPHitscan::C_Burst(Ref<Camera> camera) {
    // Three rounds in 0.3 seconds are 0.1 apart. A length of 0 skips the division, and the loop
    // then fires nothing.
    const float pause = m_BurstLength > 0 ? m_BurstDuration / static_cast<float>(m_BurstLength) : 0.f;
    for (int shot = 0; shot < m_BurstLength; ++shot) {
        Camera* c = camera.Get();
        // The last round of the magazine ends the burst.
        if (!c || !CanBeUsed()) co_return;
        Shoot(*c);
        if (shot + 1 < m_BurstLength) co_await WaitSeconds(pause);
    }
}

void FPHitscan::Shoot(Camera& camera) {
    App& app = GetApp();
    m_FireAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, Source());
    if (ParticleEffect* flash = m_MuzzleFlash.Get()) flash->Play();
    // All rays of a shot together cost one round, taken off below.
    for (int i = 0; i < m_RayCount; ++i) ShootRay(camera);
    m_Attack.Send();

    if (SavableItem* item = CorrespondingItem().get()) {
        std::shared_ptr<ItemProperty::Value> magazine;
        if (item->FindPropertyValue(kMagazine, magazine)) {
            // The range is changed as a local copy, so it has to be written back with SetValue to
            // count.
            ItemProperty::IntRange rounds = magazine->IntRange();
            rounds.SetCurrent(rounds.Current() - 1);
            magazine->SetValue(ItemProperty::Type::IntRange, rounds, true);
        }
    }
    if (AudioUtils* audio = GameController::Audio(app))
        audio->LastGunshot.SetAndForceUpdate(Gunshot{GetTransform().Position(), Ref<PlayerEventHandler>(Player())});
    Wear();
}

Vector3 FPHitscan::SpreadDirection(const Camera& camera, float spread) {
    Random& random = GetApp().GetRandom();
    // Two independent angles in degrees, pitch and yaw, so the spread fills a square rather than a
    // circle. There is no roll, which would not move the aim.
    const Vector3 local(random.Range(-spread, spread), random.Range(-spread, spread), 0.f);
    // The turn is applied to a forward vector in world space, so the camera's own axes are brought
    // into world space first.
    const Vector3 turn = camera.GetTransform().TransformDirection(local);
    return glm::normalize(Euler(turn) * camera.GetTransform().Forward());
}

void FPHitscan::ShootRay(const Camera& camera) {
    PlayerEventHandler* player = Player();
    const float spread = player && player->Aim.Active() ? m_AimSpread : m_NormalSpread;
    Ray ray = camera.ViewportPointToRay(Vector3(0.5f, 0.5f, 0.f));
    ray.direction = SpreadDirection(camera, spread);

    App& app = GetApp();
    RaycastHit hit;
    const SceneObject* shooter = player ? &player->GetObject() : nullptr;
    if (RaycastPast(app, ray, m_MaxDistance, m_Mask, shooter, hit)) {
        const float damage = m_RayImpact.GetDamageAtDistance(hit.distance, m_MaxDistance);
        const float impulse = m_RayImpact.GetImpulseAtDistance(hit.distance, m_MaxDistance);
        Collider* collider = hit.collider.Get();
        // A hit box takes precedence over a rigid body: it receives the impulse inside the event,
        // and the body gets no direct push from here.
        if (HitBox* target = collider ? collider->GetComponent<HitBox>() : nullptr) {
            // Damage travels as a negative health change, so 7.5 damage is sent as -7.5.
            target->ReceiveDamage(HealthEventData(-damage, Ref<EntityEventHandler>(player),
                                                  hit.point, ray.direction, impulse));
        } else if (RigidBody* body = hit.rigidBody.Get(); body && !body->IsKinematic()) {
            body->AddForceAtPosition(ray.direction * impulse, hit.point, ForceMode::Impulse);
        }
        if (SurfaceDatabase* surfaces = GameController::SurfaceDatabase(app)) {
            // The index is kept as well as the surface because SendBulletFx needs it; -1 stands
            // for the default surface there too.
            const int index = surfaces->GetSurfaceIndex(hit);
            SurfaceData* surface = index < 0 ? surfaces->m_DefaultSurface.get()
                                             : surfaces->m_Surfaces[static_cast<std::size_t>(index)].get();
            // Lifted slightly off the surface so that the decal does not flicker against it.
            const Vector3 at = hit.point + hit.normal * 0.01f;
            const Quaternion rotation = LookRotation(hit.normal);
            if (surface) {
                SceneObject* struck = hit.object.Get();
                // Parented to the struck object so that the mark moves along with it; the impact
                // effect below stays free in the world.
                surface->CreateBulletDecal(app, at, rotation, struck ? &struck->GetTransform() : nullptr);
                surface->CreateBulletImpactFX(app, at, rotation, nullptr);
                surface->PlaySound(app, ItemSelectionMethod::RandomlyButExcludeLast, SoundType::BulletImpact, 1.f, at);
            }
            if (WeaponManager* manager = Manager()) manager->SendBulletFx(at, rotation, index);
        }
        m_Struck.Send();
    }
    const Transform& gun = GetTransform();
    // Outside the hit branch, so a ray into the open sky leaves a tracer too. It starts at the gun
    // but takes the direction of the camera ray.
    if (m_Tracer) app.Instantiate(*m_Tracer, gun.TransformPoint(m_TracerOffset), LookRotation(ray.direction));
    if (m_ShellPrefab && m_ShellSpawnMethod == ShellSpawnMethod::Auto)
        app.Instantiate(*m_ShellPrefab, gun.Position(), gun.Rotation());
}

} // namespace ew::game
