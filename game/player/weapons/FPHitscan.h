#pragma once
// Guns: every shot casts rays from the centre of the view, spread a little, and hurts or pushes
// what they hit with a damage that falls off with the distance. Single shots, bursts or full auto;
// the magazine holds the rounds.
#include "engine/core/ObjectTemplates.h"
#include "engine/math/Curve.h"
#include "engine/physics/PhysicsLayers.h"
#include "game/core/ET.h"
#include "game/player/SoundPlayer.h"
#include "game/player/weapons/FPObject.h"

#include <optional>

namespace ew {
class ParticleEffect;
}

namespace ew::game {

class WeaponManager;

// Damage and push of one ray by the distance it travelled.
struct RayImpact {
    float m_MaxDamage = 15.f;
    float m_MaxImpulse = 15.f;
    // Over the fraction of the gun's maximum distance.
    Curve m_DistanceCurve{{0.f, 1.f, 0.f, 0.f}, {0.8f, 0.5f, 0.f, 0.f}, {1.f, 0.f, 0.f, 0.f}};

    float GetDamageAtDistance(float distance, float maxDistance) const;
    float GetImpulseAtDistance(float distance, float maxDistance) const;
};

enum class ShellSpawnMethod : int { Auto = 0, OnAnimationEvent = 1 };

class FPHitscan : public FPWeaponBase {
public:
    static constexpr const char* kMagazine = "Magazine";

    ET::FireMode m_FireMode = ET::FireMode::SemiAuto;
    LayerMask m_Mask = kAllLayers;
    float m_MaxDistance = 150.f;
    float m_FireDuration = 0.22f;
    int m_BurstLength = 3;
    float m_BurstDuration = 0.3f;
    float m_BurstPause = 0.35f;
    float m_RoundsPerMinute = 450.f;
    int m_RayCount = 1;
    float m_NormalSpread = 0.8f;
    float m_AimSpread = 0.95f;
    RayImpact m_RayImpact;
    SoundPlayer m_FireAudio;
    Ref<ParticleEffect> m_MuzzleFlash;
    std::optional<ObjectTemplate> m_Tracer;
    Vector3 m_TracerOffset{0.f}; // in the gun's axes
    std::optional<ObjectTemplate> m_ShellPrefab;
    ShellSpawnMethod m_ShellSpawnMethod = ShellSpawnMethod::Auto;
    Ref<WeaponManager> m_WeaponManager; // found among the parents when not set

    // Seconds from one shot (or burst) to the start of the next, as the fire mode makes it.
    float MinTimeBetweenShots() const;
    double NextTimeCanFire() const { return m_NextTimeCanFire; }
    // Rounds left in the magazine; none for a gun whose item has no magazine.
    std::optional<int> RoundsLeft() const;

    // A gun with an empty magazine cannot fire.
    bool CanBeUsed() const override;
    // The aim ray reaches as far as the weapon does.
    void On_Draw(std::shared_ptr<SavableItem> item) override;
    bool TryAttackOnce(Camera& camera) override;
    bool TryAttackContinuously(Camera& camera) override;
    // The direction of one ray: the camera's forward turned by a random spread.
    Vector3 SpreadDirection(const Camera& camera, float spread);

private:
    Routine C_Burst(Ref<Camera> camera);
    void Shoot(Camera& camera);
    void ShootRay(const Camera& camera);
    WeaponManager* Manager() const;

    double m_NextTimeCanFire = 0.0;
};

} // namespace ew::game
