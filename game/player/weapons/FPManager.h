#pragma once
// The local player's hands: swaps the first-person object when the equipped item changes (the old
// one is holstered, the new one drawn after a delay), answers the hub's attack and aim requests
// for the object in hand, eases the view in and out while aiming, and tells the other players
// which weapon the body holds.
#include "engine/core/Object.h"
#include "game/core/PlayerBehaviour.h"

#include <memory>
#include <vector>

namespace ew {
class Camera;
}

namespace ew::game {

class FPObject;
class FPWeaponBase;
class RaycastManager;
class SavableItem;
class WeaponManager;

class FPManager : public PlayerBehaviour {
public:
    Ref<Camera> m_WorldCamera; // set by the game controller
    Ref<Camera> m_FPCamera;    // draws the held object; none: the held object has no own view
    float m_NormalFOV = 75.f;
    float m_AimFOV = 45.f;
    float m_FOVSetSpeed = 30.f;
    float m_AimSpeedMultiplier = 0.6f;
    float m_DrawTime = 0.7f;
    float m_HolsterTime = 0.5f;
    Ref<WeaponManager> m_WeaponManager;
    Ref<RaycastManager> m_RaycastManager;

    void SetWorldCamera(Camera* camera);
    const std::vector<Ref<FPObject>>& Objects() const { return m_Objects; }
    FPObject* EquippedObject() const { return m_EquippedObject.Get(); }
    FPWeaponBase* EquippedWeapon() const { return m_EquippedWeapon.Get(); }

    // The tryer of the hub's ChangeEquippedItem; always succeeds.
    bool Try_ChangeEquippedItem(std::shared_ptr<SavableItem>& item, bool& instantly);
    bool TryStart_Aim();
    void OnStart_Aim();
    void OnStop_Aim();

protected:
    void Awake() override;
    void Update() override;

private:
    bool TryAttack(bool continuously);
    void TryEquipItem();
    void OnChanged_IsCloseToAnObject();
    bool MayAttackOrAimHere() const;
    Routine C_SetFOV(float target);

    std::vector<Ref<FPObject>> m_Objects;
    Ref<FPObject> m_EquippedObject;
    Ref<FPWeaponBase> m_EquippedWeapon;
    Ref<FPObject> m_ObjectToDisable;
    double m_NextTimeCanEquip = 0.0;
    bool m_WaitingToEquip = false;
    bool m_WaitingToDisable = false;
    double m_NextTimeCanDisable = 0.0;
    RoutineHandle m_FOVRoutine;
};

} // namespace ew::game
