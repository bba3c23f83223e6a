#pragma once
// The networked player object: tells the owner's first-person player from a remote copy, switches
// the object into its mode when it is created, writes and reads the player's state stream (the
// movement values, then the look), spreads armour changes, and answers a new remote copy with the
// owner's health, armour, weapon and aim.
#include "engine/core/Object.h"
#include "game/core/PlayerBehaviour.h"
#include "net/client/NetworkView.h"

#include <cstdint>
#include <vector>

namespace ew {
class Animator;
class SceneObject;
class Text;
} // namespace ew

namespace ew::game {

class CCDrivenController;
class FPManager;
class GameController;
class MouseLook;
class PlayerDeathHandler;
class PlayerStats;
class PlayerVitals;
class RaycastManager;
class WeaponManager;

class PlayerManager : public PlayerBehaviour, public net::InstantiateObserver, public net::StreamObserver {
public:
    // Armour id of the underwear model, the last entry of a full equipment list.
    static constexpr std::int32_t kUnderwearId = 11;
    // Rate at which a remote copy eases its upper body toward the streamed look, per second.
    static constexpr float kLookEaseRate = 9.f;
    static constexpr const char* kBodyVerticalParameter = "Body_Vertical";

    // ---- authored in the template
    Ref<CCDrivenController> characterController;
    // Where the game controller attaches the world camera on the local player.
    Ref<SceneObject> worldCameraRoot;
    // Its object is switched on for the owner only; its pitch is streamed.
    Ref<MouseLook> mouseLook;
    // The third-person body: switched on for remote copies only.
    Ref<SceneObject> characterModel;
    Ref<RaycastManager> raycastManager;
    // The first-person hands; the game controller hands it the world camera.
    Ref<game::FPManager> FPManager;
    // The weapon the body holds and the effects of its use, on every copy.
    Ref<WeaponManager> weaponManager;
    // Keeps the hub's defense; the game controller attaches it at each spawn.
    Ref<PlayerStats> playerStats;
    // Respawns the owner; lets a remote copy fall limp.
    Ref<PlayerDeathHandler> playerDeathHandler;
    // Its health is what a new remote copy is told.
    Ref<PlayerVitals> playerVitals;
    // The name label above a remote copy (an interface text on the body).
    Ref<Text> nickname;
    // The body's animation; parameter "Body_Vertical".
    Ref<Animator> animator;
    // Armour models of the body by armour id; the last one is the underwear.
    std::vector<Ref<SceneObject>> equipment;

    // ---- set at run time
    // Set by the game controller when it spawns the local player; used to respawn.
    Ref<GameController> m_GameController;
    float lookAngle = 0.f;       // remote copies: the last streamed look value, degrees
    float lookAngleSmooth = 0.f; // remote copies: the eased look shown by the body
    // Which armour models are shown, one per equipment entry; kept on every copy.
    std::vector<bool> equipmentID;

    // True on the owner's device; fixed when the object is created.
    bool IsOwner() const { return m_IsOwner; }
    // Owner: an armour piece was put on or taken off (id 11: the underwear shown or hidden).
    // Tells every other player, then records it. The owner's own models are left alone.
    void EquipArmor(std::int32_t i, bool equip);
    // Asks the game controller to respawn the local player.
    void Respawn();

    // ---- remote procedures (wire names)
    void EquipArmorRPC(std::int32_t i, bool equip);
    void InfoRequestRPC(const net::MessageInfo& info);
    void InfoAcceptRPC(float health, std::vector<bool> equip, std::int32_t weapon, bool aim);

    // InstantiateObserver
    void OnNetworkInstantiate(net::NetworkView& view, const net::MessageInfo& info) override;
    // StreamObserver: values 1-5 from the movement controller, then the negated pitch.
    void OnSerializeView(net::NetworkStream& stream, const net::MessageInfo& info) override;

protected:
    void Awake() override;
    void Update() override;

private:
    net::NetworkView* View() const;
    // Shows or hides one armour model of this copy and records it.
    void ShowArmor(std::size_t i, bool shown);

    bool m_IsOwner = false;
};

} // namespace ew::game
