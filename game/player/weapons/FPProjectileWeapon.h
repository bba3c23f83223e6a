#pragma once
// Bows and spears: they shoot only while aimed (drawing the bow, raising the spear), and what
// they shoot is a projectile every player sees, which flies and hurts on the shooter's device.
#include "engine/physics/PhysicsLayers.h"
#include "game/player/SoundPlayer.h"
#include "game/player/weapons/FPObject.h"

#include <string>

namespace ew::game {

class FPProjectileWeapon : public FPWeaponBase {
public:
    LayerMask m_Mask = kAllLayers;
    float m_MaxDistance = 50.f;
    // In the camera's axes, from the weapon's position.
    Vector3 m_SpawnOffset{0.f};

protected:
    void Awake() override;
    // The start tryer this weapon adds to the hub's Aim.
    virtual bool TryStart_Aim() = 0;
    // Launches the projectile "Pickups/" + name (so a landed one can be picked up again) toward
    // what the centre of the view points at, and wears the weapon. False when nothing was made.
    bool SpawnProjectile(Camera& camera, const std::string& name);
};

class FPBow : public FPProjectileWeapon {
public:
    float m_MinTimeBetweenShots = 1.f;
    std::string m_ArrowPrefab; // the arrow's template name
    SoundPlayer m_ReleaseAudio;
    SoundPlayer m_StretchAudio;

    bool TryAttackOnce(Camera& camera) override;
    double NextTimeCanShoot() const { return m_NextTimeCanShoot; }

protected:
    bool TryStart_Aim() override;

private:
    double m_NextTimeCanShoot = 0.0;
};

class FPSpear : public FPProjectileWeapon {
public:
    float m_MinTimeBetweenThrows = 1.5f;
    float m_SpawnDelay = 0.3f;
    std::string m_SpearPrefab; // the spear's template name
    SoundPlayer m_ThrowAudio;

    bool TryAttackOnce(Camera& camera) override;
    double NextTimeCanThrow() const { return m_NextTimeCanThrow; }

protected:
    bool TryStart_Aim() override;

private:
    Routine C_Throw(Ref<Camera> camera);
    double m_NextTimeCanThrow = 0.0;
};

} // namespace ew::game
