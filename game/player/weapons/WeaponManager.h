#pragma once
// The weapon in the hands of a player's third-person body, on every copy of the player. The owner
// tells the others which weapon it holds, when it fires and whether it aims, and repeats the
// impact effects of its hits at their points; each copy shows them.
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "game/core/PlayerBehaviour.h"
#include "game/player/SoundPlayer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ew {
class Animator;
class AudioSource;
class ParticleEffect;
class Renderer;
class SceneObject;
} // namespace ew

namespace ew::game {

class SurfaceData;

// One third-person weapon model.
class WeaponBase : public Component {
public:
    Ref<AudioSource> m_AudioSource;
    SoundPlayer m_FireAudio;
    Ref<ParticleEffect> m_MuzzleFlash;

    // What the others see and hear of one shot or swing.
    virtual void ShotEffects();
};

// The arrow on the string goes with the shot and comes back.
class WeaponBow : public WeaponBase {
public:
    static constexpr float kArrowHiddenFor = 0.5f;
    Ref<SceneObject> arrow;
    void ShotEffects() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine C_HideArrow();
};

// The spear leaves the hand when thrown and a new one is there after a while.
class WeaponSpear : public WeaponBase {
public:
    static constexpr float kMeshHiddenFor = 1.5f;
    Ref<Renderer> mesh;
    void ShotEffects() override;

private:
    Routine C_HideMesh();
};

class WeaponManager : public PlayerBehaviour {
public:
    // The body's weapon change animation fires this event when the weapon changes hands.
    static constexpr const char* kChangeWeaponEvent = "ChangeWeapon";

    std::vector<Ref<WeaponBase>> weapons;
    Ref<Animator> animator;
    std::int32_t WeaponID = -1;
    bool Aim = false;

    // ---- owner side
    // Tells the others, then holds weapon i (-1: none).
    void EquipWeapon(std::int32_t i);
    void FireAnim();
    void SetAim(bool enable);
    void SendChopFx(const Vector3& point, const Quaternion& rotation, std::int32_t surfaceIndex);
    void SendHitFx(const Vector3& point, const Quaternion& rotation, std::int32_t surfaceIndex);
    void SendBulletFx(const Vector3& point, const Quaternion& rotation, std::int32_t surfaceIndex);

    // Shows the weapon whose index is WeaponID and hides all others.
    void ChangeWeapon();
    // The weapon shown now, or none.
    WeaponBase* ShownWeapon() const;

    // ---- remote procedures (wire names)
    void EquipWeaponRPC(std::int32_t i);
    void FireAnimRPC();
    void SetAimRPC(bool enable);
    void ChopFxRPC(Vector3 point, Quaternion rotation, std::int32_t surfaceIndex);
    void HitFxRPC(Vector3 point, Quaternion rotation, std::int32_t surfaceIndex);
    void BulletFxRPC(Vector3 point, Quaternion rotation, std::int32_t surfaceIndex);

protected:
    void Awake() override;

private:
    enum class Effect { Chop, Hit, Bullet };
    template <typename... A> void SendToOthers(const char* name, const A&... args);
    // The surface kind of a peer's index (-1: the default kind); none, logged, when out of range.
    SurfaceData* PeerSurface(const char* procedure, std::int32_t surfaceIndex) const;
    void ShowEffect(const char* procedure, Effect effect, Vector3 point, Quaternion rotation, std::int32_t surfaceIndex);
};

} // namespace ew::game
