/*
 * Swaps the first-person object in the player's hands and decides when it may attack or aim. Awake
 * connects the methods to the player's event hub. A change of item takes two steps:
 * Try_ChangeEquippedItem begins the holstering and sets deadlines, then Update switches the old
 * object off and has TryEquipItem draw the new one. m_EquippedObject is what is in hand and
 * m_EquippedWeapon the same object when it is a weapon; the attack and aim checks depend on both.
 * Starting and stopping the aim share one field of view routine.
 */
#include "game/player/weapons/FPManager.h"

#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/InventoryController.h"
#include "game/items/SavableItem.h"
#include "game/player/RaycastManager.h"
#include "game/player/weapons/FPHitscan.h"
#include "game/player/weapons/FPObject.h"
#include "game/player/weapons/WeaponManager.h"

#include <algorithm>
#include <cmath>

namespace ew::game {

void FPManager::Awake() {
    PlayerBehaviour::Awake();
    // References set beforehand are kept; the parents are searched only for what is missing.
    if (!m_WeaponManager) m_WeaponManager = Ref<WeaponManager>(GetComponentInParent<WeaponManager>(true));
    if (!m_RaycastManager) m_RaycastManager = Ref<RaycastManager>(GetComponentInParent<RaycastManager>(true));
    for (FPObject* object : GetObject().GetComponentsInChildren<FPObject>(true)) {
        m_Objects.emplace_back(object);
        // Done before the player check, so the objects are put away even when there is no player.
        object->On_Holster();
        object->GetObject().SetActive(false);
    }

    PlayerEventHandler* player = Player();
    if (!player) {
        GetLog().Error("[FPManager] - '{}' is not under a player; nothing is held", GetObject().Name());
        return;
    }
    player->ChangeEquippedItem.SetTryer(
        Tryer<std::shared_ptr<SavableItem>&, bool&>(*this, &FPManager::Try_ChangeEquippedItem));
    player->AttackOnce.SetTryer(Tryer<>(*this, [this] { return TryAttack(false); }));
    player->AttackContinuously.SetTryer(Tryer<>(*this, [this] { return TryAttack(true); }));
    player->Aim.AddStartTryer(Tryer<>(*this, &FPManager::TryStart_Aim));
    player->Aim.AddStartListener(Callback<>(*this, &FPManager::OnStart_Aim));
    player->Aim.AddStopListener(Callback<>(*this, &FPManager::OnStop_Aim));
    player->IsCloseToAnObject.AddChangeListener(Callback<>(*this, &FPManager::OnChanged_IsCloseToAnObject));
}

void FPManager::SetWorldCamera(Camera* camera) { m_WorldCamera = Ref<Camera>(camera); }

bool FPManager::Try_ChangeEquippedItem(std::shared_ptr<SavableItem>& item, bool& instantly) {
    PlayerEventHandler* player = Player();
    // Asking for the item already equipped succeeds without holstering and drawing it again.
    if (!player || item == player->EquippedItem.Get()) return true;
    const double now = Time().Time();
    FPObject* held = m_EquippedObject.Get();
    m_WaitingToEquip = true;
    // Empty hands or an instant change wait for nothing. With a holster time of 0.5, a change at
    // 10.0 lets the new object come at 10.5.
    m_NextTimeCanEquip = now + (!instantly && held ? m_HolsterTime : 0.f);
    if (held) {
        held->On_Holster();
        // m_EquippedObject stays set until Update has switched the object off, so a second change
        // meanwhile holsters it again and restarts the wait.
        m_ObjectToDisable = Ref<FPObject>(held);
        m_WaitingToDisable = true;
        m_NextTimeCanDisable = now + (!instantly ? m_HolsterTime : 0.f);
    }
    // The hub shows the new item at once, before its object is drawn.
    player->EquippedItem.Set(item);
    return true;
}

void FPManager::Update() {
    const double now = Time().Time();
    // Both deadlines are equal when something was held, so the old object has to go first. Two
    // items can share one object by name, and the other order would switch it off right after
    // drawing it.
    if (m_WaitingToDisable && now >= m_NextTimeCanDisable) {
        m_WaitingToDisable = false;
        if (FPObject* old = m_ObjectToDisable.Get()) {
            old->GetObject().SetActive(false);
            if (m_EquippedObject == old) {
                m_EquippedObject.Reset();
                m_EquippedWeapon.Reset();
            }
        }
        m_ObjectToDisable.Reset();
    }
    if (m_WaitingToEquip && now >= m_NextTimeCanEquip) {
        m_WaitingToEquip = false;
        TryEquipItem();
    }
}

void FPManager::TryEquipItem() {
    PlayerEventHandler* player = Player();
    // Read only now, so after several quick changes the latest item is drawn.
    const std::shared_ptr<SavableItem> item = player ? player->EquippedItem.Get() : nullptr;
    WeaponManager* weapons = m_WeaponManager.Get();
    if (!item) {
        if (weapons) weapons->EquipWeapon(-1);
        return;
    }
    auto found = std::find_if(m_Objects.begin(), m_Objects.end(), [&](const Ref<FPObject>& o) {
        return o && o->m_ObjectName == item->Name();
    });
    // An item with no first-person object leaves the hands empty.
    if (found == m_Objects.end()) return;
    FPObject& object = **found;
    object.GetObject().SetActive(true);
    object.On_Draw(item);
    m_EquippedObject = Ref<FPObject>(object);
    // The cast gives null for an object that is not a weapon; TryAttack then refuses, while aiming
    // can still be allowed.
    m_EquippedWeapon = Ref<FPWeaponBase>(dynamic_cast<FPWeaponBase*>(&object));
    if (Camera* camera = m_FPCamera.Get()) camera->SetFieldOfView(object.m_TargetFOV);
    if (weapons) weapons->EquipWeapon(object.m_ObjectID);
}

bool FPManager::MayAttackOrAimHere() const {
    const PlayerEventHandler* player = Player();
    return player && player->NearLadders.empty() && !player->Run.Active() && InventoryIsClosed(GetApp());
}

bool FPManager::TryAttack(bool continuously) {
    FPWeaponBase* weapon = m_EquippedWeapon.Get();
    const PlayerEventHandler* player = Player();
    Camera* camera = m_WorldCamera.Get();
    // Held means drawn: a weapon on its way out of the hands no longer attacks.
    if (!weapon || !weapon->IsEnabled() || !player || !camera) return false;
    // Too near a wall or object, only weapons marked for it may attack.
    if (player->IsCloseToAnObject.Get() && !weapon->m_UseWhileNearObjects) return false;
    if (!MayAttackOrAimHere()) return false;
    // Drawn at 10.0 with a draw time of 0.5, the weapon can attack only after 10.5.
    if (Time().Time() - weapon->LastDrawTime() <= m_DrawTime) return false;
    const bool attacked = continuously ? weapon->TryAttackContinuously(*camera) : weapon->TryAttackOnce(*camera);
    // The animation follows a successful attack only, so a try between two shots or with an empty
    // magazine does not play it.
    if (attacked)
        if (WeaponManager* weapons = m_WeaponManager.Get()) weapons->FireAnim();
    return attacked;
}

bool FPManager::TryStart_Aim() {
    const PlayerEventHandler* player = Player();
    const FPWeaponBase* weapon = m_EquippedWeapon.Get();
    if (!player || !m_EquippedObject) return false;
    // Stricter than the attack check in one way: an object that is no weapon cannot be aimed here
    // either.
    if (player->IsCloseToAnObject.Get() && (!weapon || !weapon->m_UseWhileNearObjects)) return false;
    // Counts from the moment the equip was due, which also blocks aiming while the old object is
    // still being holstered.
    if (Time().Time() < m_NextTimeCanEquip + m_DrawTime) return false;
    return MayAttackOrAimHere();
}

// The view and the pace change only once every tryer has let the aim start.
void FPManager::OnStart_Aim() {
    // Only guns zoom; the slower pace and the aim pose apply to whatever is held.
    if (dynamic_cast<FPHitscan*>(m_EquippedWeapon.Get())) {
        StopRoutine(m_FOVRoutine);
        m_FOVRoutine = StartRoutine(C_SetFOV(m_AimFOV));
    }
    if (PlayerEventHandler* player = Player()) player->MovementSpeedFactor.Set(m_AimSpeedMultiplier);
    if (WeaponManager* weapons = m_WeaponManager.Get()) weapons->SetAim(true);
}

void FPManager::OnStop_Aim() {
    // A zoom still running would pull the field of view towards the other target every frame.
    StopRoutine(m_FOVRoutine);
    // An inactive component starts no routine and keeps an empty handle instead.
    m_FOVRoutine = IsActiveAndEnabled() ? StartRoutine(C_SetFOV(m_NormalFOV)) : RoutineHandle{};
    if (PlayerEventHandler* player = Player()) player->MovementSpeedFactor.Set(1.f);
    if (WeaponManager* weapons = m_WeaponManager.Get()) weapons->SetAim(false);
}

void FPManager::OnChanged_IsCloseToAnObject() {
    PlayerEventHandler* player = Player();
    const FPWeaponBase* weapon = m_EquippedWeapon.Get();
    // TryStart_Aim checks the distance only at the start, so this ends an aim that was already on
    // when the player walked up to something.
    if (player && player->Aim.Active() && player->IsCloseToAnObject.Get() && weapon && !weapon->m_UseWhileNearObjects)
        player->Aim.ForceStop();
}

Routine FPManager::C_SetFOV(float target) {
    while (Camera* camera = m_WorldCamera.Get()) {
        const float fov = camera->FieldOfView();
        // The steps below shrink with the remaining gap, so the last bit is set directly to let
        // the routine end.
        if (std::fabs(fov - target) < 0.01f) {
            camera->SetFieldOfView(target);
            co_return;
        }
        // Covers a share of the remaining gap each frame: from 60 towards 40 with a share of 0.1
        // it goes to 58, then 56.2. The limit of 1 keeps a long frame from overshooting the
        // target.
        camera->SetFieldOfView(fov + (target - fov) * std::min(1.f, m_FOVSetSpeed * Time().DeltaTime()));
        co_await NextFrame{};
    }
}

} // namespace ew::game
