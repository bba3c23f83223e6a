/*
 * Splits the networked player into owner and remote copy. Awake settles m_IsOwner and registers
 * the remote procedures; OnNetworkInstantiate then switches the parts for that role, and a remote
 * copy asks the owner for its state. The owner answers with InfoAcceptRPC, and later armour
 * changes follow through EquipArmorRPC. Movement and look travel separately in the state stream,
 * and Update eases the look on remote copies. Since equipmentID is what the owner sends to
 * newcomers, each armour change has to be recorded there.
 */
#include "game/player/PlayerManager.h"

#include "engine/animation/Animator.h"
#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Text.h"
#include "game/core/GameController.h"
#include "game/core/PlayerEventHandler.h"
#include "game/player/CCDrivenController.h"
#include "game/player/MouseLook.h"
#include "game/player/PlayerDeathHandler.h"
#include "game/player/PlayerVitals.h"
#include "game/player/RaycastManager.h"
#include "game/player/weapons/WeaponManager.h"

#include <algorithm>

namespace ew::game {

net::NetworkView* PlayerManager::View() const { return GetComponentInParent<net::NetworkView>(true); }

void PlayerManager::Awake() {
    PlayerBehaviour::Awake();
    net::NetworkView* view = View();
    m_IsOwner = view && view->IsMine();

    // A copy is moved by the stream alone.
    if (!m_IsOwner)
        if (RigidBody* body = GetComponentInParent<RigidBody>(true)) body->SetKinematic(true);

    equipmentID.assign(equipment.size(), false);
    // With 12 models this marks index 11, which is kUnderwearId. The empty test matters because
    // back() on an empty vector is undefined.
    if (!equipmentID.empty()) equipmentID.back() = true; // the underwear is worn by default

    if (view) {
        view->RegisterRpc("EquipArmorRPC", *this, &PlayerManager::EquipArmorRPC);
        view->RegisterRpc("InfoRequestRPC", *this, &PlayerManager::InfoRequestRPC);
        view->RegisterRpc("InfoAcceptRPC", *this, &PlayerManager::InfoAcceptRPC);
    }
}

void PlayerManager::OnNetworkInstantiate(net::NetworkView& view, const net::MessageInfo&) {
    // The owner sees its death through the death camera and comes back; a copy falls limp.
    if (PlayerDeathHandler* death = playerDeathHandler.Get()) {
        death->m_AutoRespawn = m_IsOwner;
        death->m_EnableRagdoll = !m_IsOwner;
    }
    if (m_IsOwner) {
        if (RaycastManager* rays = raycastManager.Get()) rays->SetEnabled(true);
        if (MouseLook* look = mouseLook.Get()) look->GetObject().SetActive(true);
        return;
    }
    if (RaycastManager* rays = raycastManager.Get()) rays->SetEnabled(false);
    if (SceneObject* body = characterModel.Get()) body->SetActive(true);
    const net::PlayerInfo* owner = view.Owner();
    if (Text* label = nickname.Get()) label->SetText(owner ? owner->nickname : std::string());
    // Sent to the owner alone, who replies to the sender; until InfoAcceptRPC arrives the copy
    // shows its defaults.
    if (owner) view.RPC("InfoRequestRPC", *owner);
    else GetLog().Warning("InfoRequestRPC not sent: the owner of '{}' is not in the room; the copy keeps the default armour",
                          GetObject().Name());
}

// ---- state stream

void PlayerManager::OnSerializeView(net::NetworkStream& stream, const net::MessageInfo& info) {
    // Writer and reader must go through the stream in the same order: movement first, then the
    // look. A change to one side needs the same change on the other.
    if (CCDrivenController* movement = characterController.Get()) movement->SerializeState(stream, info);
    if (stream.Failed()) return;
    if (stream.IsWriting()) {
        const MouseLook* look = mouseLook.Get();
        // A value is written even without a mouse look, so the number of values stays the same for
        // the reader. A pitch of 20 goes out as -20.
        stream.Write(look ? -look->LookAngles().x : 0.f);
        return;
    }
    float value = 0.f;
    // A failed read leaves the last good look in place as the easing target.
    if (stream.Read(value)) lookAngle = value;
}

void PlayerManager::Update() {
    if (m_IsOwner) return;
    // At 0.02 seconds a frame t is 0.18, so a gap of 10 degrees shrinks by 1.8. The cap at 1 makes
    // a frame longer than 1/9 second land on the target instead of shooting past it.
    const float t = std::min(1.f, kLookEaseRate * Time().DeltaTime());
    lookAngleSmooth += (lookAngle - lookAngleSmooth) * t;
    if (Animator* body = animator.Get()) body->SetFloat(kBodyVerticalParameter, lookAngleSmooth);
}

// ---- armour

void PlayerManager::ShowArmor(std::size_t i, bool shown) {
    // The index is not checked here; callers must keep it within both equipment and equipmentID.
    if (SceneObject* model = equipment[i].Get()) model->SetActive(shown);
    equipmentID[i] = shown;
}

void PlayerManager::EquipArmor(std::int32_t i, bool equip) {
    if (i < 0 || static_cast<std::size_t>(i) >= equipmentID.size()) {
        GetLog().Error("EquipArmor: armour id {} is outside the {} armour models; ignored", i, equipmentID.size());
        return;
    }
    // Alone (no room) there is nobody to tell.
    net::NetworkService* service = Network();
    net::NetworkView* view = View();
    if (service && service->InRoom() && view && view->ViewId() != 0)
        view->RPC("EquipArmorRPC", net::RpcTargets::Others, i, equip);
    // Recorded with or without a room, so a player who joins later is told the current armour by
    // InfoRequestRPC.
    equipmentID[static_cast<std::size_t>(i)] = equip;
}

void PlayerManager::EquipArmorRPC(std::int32_t i, bool equip) {
    // The id comes from the network and ShowArmor indexes with it directly, so a bad one has to
    // stop here.
    if (i < 0 || static_cast<std::size_t>(i) >= equipment.size()) {
        GetLog().Warning("Dropped EquipArmorRPC: armour id {} is outside the {} armour models", i, equipment.size());
        return;
    }
    ShowArmor(static_cast<std::size_t>(i), equip);
}

// ---- a new remote copy asks the owner

void PlayerManager::InfoRequestRPC(const net::MessageInfo& info) {
    if (!m_IsOwner) return; // only the owner knows
    net::NetworkView* view = View();
    const PlayerEventHandler* hub = Player();
    if (!view) return;
    const WeaponManager* weapons = weaponManager.Get();
    // Without a weapon manager the answer is weapon -1 and no aim; without a hub the health goes
    // out as 0.
    const std::int32_t weapon = weapons ? weapons->WeaponID : -1;
    const bool aim = weapons && weapons->Aim;
    view->RPC("InfoAcceptRPC", info.sender, hub ? hub->Health.Get() : 0.f, equipmentID, weapon, aim);
}

void PlayerManager::InfoAcceptRPC(float health, std::vector<bool> equip, std::int32_t weapon, bool aim) {
    if (m_IsOwner) return;
    // Straight into the vitals, which keep it a number within the bar.
    if (PlayerVitals* vitals = playerVitals.Get()) vitals->ChangeHealth(health);
    else if (PlayerEventHandler* hub = Player()) hub->Health.Set(health);
    // The armour is taken whole or not at all: for 12 models a list of 10 is dropped, and from a
    // list of 14 the first 12 count. A dropped list does not hold back the health or the weapon.
    if (equip.size() < equipment.size()) {
        GetLog().Warning("Dropped the armour of InfoAcceptRPC: {} entries for {} armour models", equip.size(),
                         equipment.size());
    } else {
        for (std::size_t i = 0; i < equipment.size(); ++i) ShowArmor(i, equip[i]);
    }
    // As the owner's own weapon procedures would (aim only while a weapon is held).
    if (WeaponManager* weapons = weaponManager.Get()) {
        weapons->EquipWeaponRPC(weapon);
        weapons->SetAimRPC(aim);
    }
}

void PlayerManager::Respawn() {
    // The handle is filled in by the game controller at spawn, so a player it did not spawn ends
    // in the error below.
    if (GameController* controller = m_GameController.Get()) {
        controller->Respawn();
        return;
    }
    GetLog().Error("Respawn: the player '{}' has no game controller", GetObject().Name());
}

} // namespace ew::game
