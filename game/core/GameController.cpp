/*
 * Brings the local player into the map scene and wires it to the components that need it. Awake
 * publishes the scene's references in GameStatics, then Start picks a pose from the save or from
 * GetSpawnPoint and calls SpawnPlayer, which reads the world camera back from there. Respawn drops
 * the old player and goes through GetSpawnPoint and SpawnPlayer again. Without a connection Awake
 * heads for the menu and Start does nothing. The room callbacks post notices or leave flags in the
 * preferences, and the view callback carries the time of day from the master client to the others.
 */
#include "game/core/GameController.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "game/building/BuildingMenu.h"
#include "game/building/PlayerBuilder.h"
#include "game/core/AudioUtils.h"
#include "game/core/GUIController.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/SpawnPoint.h"
#include "game/core/SpawnTally.h"
#include "game/crafting/CraftingGUI.h"
#include "game/frontend/ChatManager.h"
#include "game/frontend/CrosshairManager.h"
#include "game/frontend/MapManager.h"
#include "game/frontend/PauseManager.h"
#include "game/frontend/PlayerStatsGUI.h"
#include "game/frontend/PlayerVitalsGUI.h"
#include "game/frontend/ScreenFader.h"
#include "game/items/CharacterEquipment.h"
#include "game/items/Hotbar.h"
#include "game/items/InventoryController.h"
#include "game/items/StartupItems.h"
#include "game/player/DamageGUI.h"
#include "game/player/InputManager.h"
#include "game/player/MouseLook.h"
#include "game/player/PlayerInputHandler.h"
#include "game/player/PlayerManager.h"
#include "game/player/PlayerStats.h"
#include "game/player/RaycastManager.h"
#include "game/player/weapons/FPManager.h"
#include "game/shop/PurchasesManager.h"
#include "game/world/TimeOfDay.h"
#include "game/world/groups/AIGroup.h"

#include <algorithm>

namespace ew::game {

namespace {

// Compares the objects referred to and erases one entry at most; the rest keep their order, and an
// item that is not listed changes nothing.
template <typename T, typename U> void RemoveFirst(std::vector<Ref<T>>& list, const U* item) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Ref<T>& r) { return r.Get() == item; });
    if (it != list.end()) list.erase(it);
}

// The live entries; a destroyed one that has not unregistered yet is never picked.
template <typename T> std::vector<T*> Live(const std::vector<Ref<T>>& list) {
    std::vector<T*> out;
    for (const Ref<T>& r : list)
        if (T* t = r.Get(); t && !t->IsDestroyRequested()) out.push_back(t);
    return out;
}

} // namespace

// ---- scene-wide state

PlayerEventHandler* GameController::LocalPlayer(App& app) { return GameStatics::Of(app).LocalPlayer.Get(); }
// GameStatics::Of creates the set on first use, so these accessors also work before Awake has run:
// they then give the defaults, such as 0 for the time, false for isPlaying and none for the
// references.
float GameController::NormalizedTime(App& app) { return GameStatics::Of(app).NormalizedTime; }
Camera* GameController::WorldCamera(App& app) { return GameStatics::Of(app).WorldCamera.Get(); }
const game::ItemDatabase* GameController::ItemDatabase(App& app) { return GameStatics::Of(app).ItemDatabase.get(); }
AudioUtils* GameController::Audio(App& app) { return GameStatics::Of(app).Audio.Get(); }
game::SurfaceDatabase* GameController::SurfaceDatabase(App& app) { return GameStatics::Of(app).SurfaceDatabase.get(); }
bool GameController::isPlaying(App& app) { return GameStatics::Of(app).isPlaying; }
// Not kept in GameStatics like its neighbours: the singleton cache finds it, so it needs no
// registration by this controller.
game::InputManager* GameController::InputManager(App& app) { return MonoSingleton<game::InputManager>::Instance(app); }
const std::vector<Ref<SceneObject>>& GameController::SleepingBag(App& app) { return GameStatics::Of(app).SleepingBag; }
const std::vector<Ref<game::SpawnPoint>>& GameController::SpawnPoints(App& app) {
    return GameStatics::Of(app).m_SpawnPoint;
}

void GameController::RegisterSpawnPoint(game::SpawnPoint& point) {
    GameStatics::Of(point.GetApp()).m_SpawnPoint.emplace_back(point);
}
void GameController::UnRegisterSpawnPoint(game::SpawnPoint& point) {
    RemoveFirst(GameStatics::Of(point.GetApp()).m_SpawnPoint, &point);
}
void GameController::RegisterSleepingBag(SceneObject& bag) { GameStatics::Of(bag.GetApp()).SleepingBag.emplace_back(bag); }
void GameController::UnRegisterSleepingBag(SceneObject& bag) {
    RemoveFirst(GameStatics::Of(bag.GetApp()).SleepingBag, &bag);
}

// The reference is held as a plain Component, so a cast across to the interface is needed. It
// gives null both when no save is set and when the component does not implement PlayerSaveLink.
PlayerSaveLink* GameController::PlayerSave() const { return dynamic_cast<PlayerSaveLink*>(playerSave.Get()); }

SceneObject* GameController::PlayerObject() const { return GameStatics::Of(GetApp()).m_Player.Get(); }

// ---- creation and start

void GameController::Awake() {
    // Loading the menu does not by itself keep Start from running on this component, so the flag
    // tells it to spawn nothing. The statics stay untouched on this path.
    if (!isConnected()) {
        m_LeavingScene = true;
        GetApp().Scenes().LoadScene(kMenuScene);
        return;
    }
    GameStatics& statics = GameStatics::Of(GetApp());
    // SpawnPlayer takes the camera from the statics, not from mainCamera, so this has to happen
    // before the first spawn.
    statics.WorldCamera = mainCamera;
    statics.ItemDatabase = m_ItemDatabase;
    statics.Audio = Ref<AudioUtils>(GetComponentInChildren<AudioUtils>(true));
    statics.SurfaceDatabase = m_SurfaceDatabase;
    ApplySettings();

    // The controller's view carries the time of day; it observes the controller.
    if (net::NetworkView* view = GetComponent<net::NetworkView>()) {
        const auto& observed = view->Observed();
        // The scene may already list the controller among the observed components; adding it again
        // would put the time of day on the stream twice.
        const bool observes = std::any_of(observed.begin(), observed.end(),
                                          [this](const Ref<Component>& c) { return c.Get() == this; });
        if (!observes) view->AddObserved(*this);
    }
}

// The preference counts steps of 100 m: a stored 5 gives a distance of 500 m. Without the key, or
// with zero or a negative number, the distances authored in the scene stay as they are.
void GameController::ApplySettings() {
    Preferences& prefs = GetApp().Prefs();
    if (!prefs.HasKey("draw_distance")) return;
    const int steps = prefs.GetInt("draw_distance", 0);
    if (steps <= 0) {
        GetLog().Warning("Ignored the preference \"draw_distance\": {} is not a positive whole number of 100 m",
                         steps);
        return;
    }
    const float distance = static_cast<float>(steps) * 100.f;
    // Only the first active and enabled terrain is changed; the loop ends there. The camera's far
    // plane below follows the same distance even when no terrain was found.
    for (Terrain* terrain : GetScene().FindComponents<Terrain>()) {
        if (!terrain->IsActiveAndEnabled()) continue;
        terrain->SetTreeDistance(distance);
        terrain->SetBasemapDistance(distance);
        break;
    }
    if (Camera* camera = mainCamera.Get()) camera->SetFarClipPlane(distance);
}

void GameController::Start() {
    if (m_LeavingScene) return;
    if (m_PlayerPrefab.empty()) {
        GetLog().Error("Player Prefabs I was not assigned yet!");
        return;
    }
    Vector3 position(0.f);
    Vector3 rotation(0.f);
    // The save holds two look angles, which become the x and y Euler angles; roll starts at zero.
    if (PlayerSaveLink* save = PlayerSave()) {
        position = save->GetLastPosition();
        const Vector2 look = save->GetLastRotation();
        rotation = Vector3(look.x, look.y, 0.f);
    }
    // A zero position is what the save gives when nothing is saved.
    const char* source = "saved";
    // The saved look is replaced together with the position, so the player faces the way the bag
    // or spawn point does. A player saved at exactly (0, 0, 0) counts as unsaved.
    if (position == Vector3(0.f)) {
        const SpawnPose pose = GetSpawnPoint();
        position = pose.position;
        rotation = pose.rotation;
        source = pose.source;
    }
    SpawnPlayer(position, rotation);
    // SpawnPlayer reports failure only in the log, so the player object tells whether there is a
    // spawn to count.
    if (PlayerObject()) SpawnTally::Of(GetApp()).Note(source);
}

// ---- spawning

GameController::SpawnPose GameController::GetSpawnPoint() {
    // Tries own bags first, then spawn points, then falls back to the default pose. Each list is
    // filtered by Live before the draw, so a list holding only dying entries counts as empty and
    // the next choice gets its turn.
    GameStatics& statics = GameStatics::Of(GetApp());
    Random& random = GetApp().GetRandom();
    SpawnPose pose;
    if (const std::vector<SceneObject*> bags = Live(statics.SleepingBag); !bags.empty()) {
        // The draw is used directly as an index, so Range has to leave out its upper bound: three
        // bags must give 0, 1 or 2.
        const Transform& bag = bags[static_cast<std::size_t>(random.Range(0, static_cast<int>(bags.size())))]->GetTransform();
        pose.position = bag.Position();
        pose.rotation = bag.EulerAngles();
        pose.source = "bag";
        return pose;
    }
    if (const std::vector<game::SpawnPoint*> points = Live(statics.m_SpawnPoint); !points.empty()) {
        const game::SpawnPoint& point = *points[static_cast<std::size_t>(random.Range(0, static_cast<int>(points.size())))];
        // The height of the offset is dropped so that the player stays level with the point. With
        // a SpawnSpace of 4, a draw of (0.5, 0.7, -0.25) scales to (2, 2.8, -1) and moves the
        // position by (2, 0, -1).
        const Vector3 offset = random.InsideUnitSphere() * point.SpawnSpace;
        pose.position = point.GetTransform().Position() + Vector3(offset.x, 0.f, offset.z);
        pose.rotation = point.GetTransform().EulerAngles();
        pose.source = "point";
        return pose;
    }
    GetLog().Warning("Doesn't have spawn point in scene");
    return pose;
}

// The order matters here: the object and hub go into the statics first, then the camera is
// attached, then the components are told, and isPlaying is set last. A failed instantiation
// returns before any of this and leaves the statics as they were.
void GameController::SpawnPlayer(const Vector3& coords, const Vector3& rotation) {
    App& app = GetApp();
    GameStatics& statics = GameStatics::Of(app);
    net::NetworkService* service = Network();
    SceneObject* player = service ? service->Instantiate(m_PlayerPrefab, coords, Euler(rotation), 0) : nullptr;
    if (!player) {
        GetLog().Error("Failed to spawn the local player from '{}'", m_PlayerPrefab);
        return;
    }
    // Stored before the hub is looked up, so Respawn can still remove an object whose template
    // lacks one.
    statics.m_Player = Ref<SceneObject>(player);

    PlayerEventHandler* hub = player->GetComponentInChildren<PlayerEventHandler>(true);
    statics.LocalPlayer = Ref<PlayerEventHandler>(hub);
    PlayerManager* manager = player->GetComponentInChildren<PlayerManager>(true);
    if (manager) manager->m_GameController = Ref<GameController>(*this);
    // A missing hub ends the wiring, since nearly everything below needs it. A missing manager is
    // only logged: the camera is then not attached and the mouse look passed on is null.
    if (!hub || !manager) {
        GetLog().Error("The player template '{}' lacks its {}", m_PlayerPrefab,
                       !hub ? "event hub (PlayerEventHandler)" : "player manager (PlayerManager)");
        if (!hub) return;
    }

    // The world camera rides on the player's camera root.
    Camera* camera = statics.WorldCamera.Get();
    if (camera && manager) {
        if (SceneObject* root = manager->worldCameraRoot.Get()) {
            // Clearing the local position and rotation after the change of parent puts the camera
            // exactly on the root, whatever pose it had before. On a respawn this also takes it
            // off the old body before that is destroyed.
            Transform& node = camera->GetTransform();
            node.SetParent(&root->GetTransform(), false);
            node.SetLocalPosition(Vector3(0.f));
            node.SetLocalRotation(IdentityRotation());
        }
        if (RaycastManager* rays = manager->raycastManager.Get()) rays->SetWorldCamera(camera);
        if (FPManager* hands = manager->FPManager.Get()) hands->SetWorldCamera(camera);
    }

    if (PlayerInputHandler* input = playerInputHandler.Get()) input->SetPlayer(*hub);
    // The interface controller gets the hub before the components below whose SetPlayer takes no
    // argument; those have to find the player themselves, and by then both the statics and this
    // controller hold the new one.
    if (GUIController* gui = MonoSingleton<GUIController>::Instance(app)) gui->SetPlayer(hub);
    if (InventoryController* inventory = MonoSingleton<InventoryController>::Instance(app))
        inventory->SetPlayerListeners(*hub);
    if (StartupItems* startup = MonoSingleton<StartupItems>::Instance(app)) startup->SetPlayer(*hub);
    // The hub may sit on a child of the player, so the map gets the object that carries the hub,
    // while the AI groups below get the transform of the player's root.
    if (MapManager* map = mapManager.Get()) map->SetPlayer(&hub->GetObject());
    MouseLook* look = manager ? manager->mouseLook.Get() : nullptr;
    if (PauseManager* pause = GetComponent<PauseManager>()) pause->mouseLook = Ref<MouseLook>(look);
    if (CharacterEquipment* equipment = characterEquipment.Get()) equipment->SetPlayerManager(manager);
    if (PlayerStats* stats = manager ? manager->playerStats.Get() : nullptr) stats->SetPlayer();
    if (PlayerVitalsGUI* vitals = playerVitalsGUI.Get()) vitals->SetPlayer();
    if (PlayerStatsGUI* statsGUI = playerStatsGUI.Get()) statsGUI->SetPlayer();
    if (Hotbar* bar = hotbar.Get()) bar->SetPlayer();
    if (DamageGUI* damage = damageGUI.Get()) damage->SetPlayer();
    if (ScreenFader* fader = screenFader.Get()) fader->SetPlayer();
    if (PlayerBuilder* builder = MonoSingleton<PlayerBuilder>::Instance(app)) builder->SetPlayer();
    if (BuildingMenu* menu = MonoSingleton<BuildingMenu>::Instance(app)) menu->SetPlayer();
    if (CrosshairManager* crosshair = crosshairManager.Get()) crosshair->SetPlayer();
    for (const Ref<AIGroup>& group : AIGroups)
        if (AIGroup* g = group.Get()) g->SetPlayer(player->GetTransform());

    if (CraftingGUI* crafting = MonoSingleton<CraftingGUI>::Instance(app)) crafting->SetPlayer(*hub, look);
    if (PurchasesManager* shop = MonoSingleton<PurchasesManager>::Instance(app)) {
        shop->mouseLook = Ref<MouseLook>(look);
        shop->playerSave = playerSave;
    }
    if (PlayerSaveLink* save = PlayerSave()) save->SetPlayer(*hub, look);
    // Only pitch and yaw are handed over: a rotation of (10, 90, 0) becomes look angles (10, 90).
    if (look) look->SetLookAngles(Vector2(rotation.x, rotation.y));
    statics.isPlaying = true;
}

// The saved position plays no part here, unlike in Start: the new pose comes from a bag, a spawn
// point or the origin.
void GameController::Respawn() {
    GameStatics& statics = GameStatics::Of(GetApp());
    // The old body goes at the end of the frame, after the camera has moved to the new one.
    if (SceneObject* old = statics.m_Player.Get()) NetworkDestroy(*old);
    // Cleared before the new spawn, so that if it fails, the accessors give none instead of the
    // dying body.
    statics.m_Player.Reset();
    statics.LocalPlayer.Reset();
    const SpawnPose pose = GetSpawnPoint();
    // Sent to everybody, whereas the notices of joining and leaving below stay on the device that
    // shows them.
    ShowServerLine("<color=cyan>" + LocalName() + "</color> is respawned", false);
    SpawnPlayer(pose.position, pose.rotation);
}

// ---- room callbacks

void GameController::ShowServerLine(const std::string& text, bool local) {
    // Logged first, so the notice is kept even in a scene without a chat.
    GetLog().Info("{}{}", kServerTag, text);
    if (ChatManager* chat = ChatManager::Find(GetApp())) chat->DisplayMessage(text, kServerTag, "", "", local);
}

void GameController::OnPlayerEnteredRoom(const net::PlayerInfo& player) {
    ShowServerLine("<color=cyan>" + player.nickname + "</color> is connected", true);
}

void GameController::OnPlayerLeftRoom(const net::PlayerInfo& player) {
    ShowServerLine("<color=#C0C0C0>" + player.nickname + "</color> disconnected", true);
}

void GameController::OnMasterClientSwitched(const net::PlayerInfo&) {
    // The room does not outlive its creator; leaving takes this device back to the menu.
    Preferences& prefs = GetApp().Prefs();
    // Stored and saved before leaving, so the flag is already on record when the room goes away.
    prefs.SetInt("serveroff", 1);
    prefs.Save();
    if (net::NetworkService* service = Network()) service->LeaveRoom();
}

void GameController::OnDisconnected(net::DisconnectCause cause) {
    // Asking to disconnect loses nothing; the menu only tells of a connection that was lost.
    if (cause == net::DisconnectCause::DisconnectByClientLogic) return;
    Preferences& prefs = GetApp().Prefs();
    prefs.SetInt("disconnected", 1);
    prefs.Save();
}

// ---- time of day

void GameController::OnSerializeView(net::NetworkStream& stream, const net::MessageInfo&) {
    // Writer and reader must agree on the one float. A writer that is not the master, or has no
    // time of day, writes nothing.
    TimeOfDay* time = MonoSingleton<TimeOfDay>::Instance(GetApp());
    if (stream.IsWriting()) {
        if (IsMaster() && time) stream.Write(time->NormalizedTime());
        return;
    }
    float value = 0.f;
    // The value is read even when this scene has no time of day, so the stream is still consumed;
    // after a failed read the local time stays unchanged.
    if (!stream.Read(value)) return; // the service reports the stream error and drops the tick
    if (time) time->SetNormalizedTime(value);
}

} // namespace ew::game
