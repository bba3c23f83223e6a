#pragma once
// The one component of the map scene that ties it together: it spawns the local player through the
// room service at its saved position or at a spawn point, hands the new player's hub to the
// interface and gameplay components, respawns on request, streams the time of day from the master
// client and reacts to players joining and leaving, to losing the master client and the connection.
//
// Its scene-wide ("static") state lives in the device (GameStatics); the static accessors below
// reach it from any component through its app.
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "game/core/GameStatics.h"
#include "game/core/NetworkHelper.h"
#include "game/core/PlayerSaveLink.h"
#include "net/client/NetworkView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace ew {
class App;
class Camera;
class SceneObject;
} // namespace ew

namespace ew::game {

class AIGroup;
class AudioUtils;
class CharacterEquipment;
class CrosshairManager;
class Hotbar;
class DamageGUI;
class MapManager;
class PlayerStatsGUI;
class PlayerVitalsGUI;
class ScreenFader;
class InputManager;
class ItemDatabase;
class PlayerEventHandler;
class PlayerInputHandler;
class PlayerManager;
class SpawnPoint;
class SurfaceDatabase;

class GameController : public NetworkHelper, public net::StreamObserver {
public:
    // The controller's object carries a scene view with this id (the same on every device); the
    // master client owns it and streams the time of day through it.
    static constexpr std::int32_t kSceneViewId = 1;
    static constexpr int kMenuScene = 0;
    static constexpr const char* kServerTag = "[Server]: ";

    // ---- authored in the scene
    // Path of the player's object template; empty means not assigned.
    std::string m_PlayerPrefab;
    std::shared_ptr<const game::ItemDatabase> m_ItemDatabase;
    Ref<Camera> mainCamera;
    Ref<PlayerInputHandler> playerInputHandler;
    std::shared_ptr<game::SurfaceDatabase> m_SurfaceDatabase;
    Ref<game::Hotbar> hotbar;
    Ref<game::CharacterEquipment> characterEquipment;
    Ref<DamageGUI> damageGUI;
    Ref<PlayerVitalsGUI> playerVitalsGUI;
    Ref<PlayerStatsGUI> playerStatsGUI;
    Ref<ScreenFader> screenFader;
    Ref<CrosshairManager> crosshairManager;
    Ref<MapManager> mapManager;
    // Each is handed the local player whenever one is spawned, in this order.
    std::vector<Ref<AIGroup>> AIGroups;
    // The player save: a component that implements PlayerSaveLink (see SetPlayerSave). Optional.
    Ref<Component> playerSave;

    template <typename Save>
        requires std::is_base_of_v<Component, Save> && std::is_base_of_v<PlayerSaveLink, Save>
    void SetPlayerSave(Save& save) {
        playerSave = Ref<Component>(static_cast<Component*>(&save));
    }
    PlayerSaveLink* PlayerSave() const;

    // ---- scene-wide state of the device
    static PlayerEventHandler* LocalPlayer(App& app);
    static float NormalizedTime(App& app);
    static Camera* WorldCamera(App& app);
    static const game::ItemDatabase* ItemDatabase(App& app);
    // The sound player among the controller's children; none without one.
    static AudioUtils* Audio(App& app);
    static game::SurfaceDatabase* SurfaceDatabase(App& app);
    static bool isPlaying(App& app);
    // The scene's input manager, looked up while none is kept.
    static game::InputManager* InputManager(App& app);
    // The local player's own sleeping bags (their objects), in registration order.
    static const std::vector<Ref<SceneObject>>& SleepingBag(App& app);
    static const std::vector<Ref<game::SpawnPoint>>& SpawnPoints(App& app);

    // Appending does not check for duplicates; removing takes the first occurrence.
    static void RegisterSpawnPoint(game::SpawnPoint& point);
    static void UnRegisterSpawnPoint(game::SpawnPoint& point);
    static void RegisterSleepingBag(SceneObject& bag);
    static void UnRegisterSleepingBag(SceneObject& bag);

    // ---- spawning
    struct SpawnPose {
        Vector3 position{0.f};
        Vector3 rotation{0.f}; // Euler angles, degrees
        const char* source = "origin"; // "bag", "point" or "origin"
    };
    // An own sleeping bag at random, else a spawn point at random within its SpawnSpace, else
    // the origin with a warning.
    SpawnPose GetSpawnPoint();
    // Creates the local player for everybody at coords, turned by the Euler angles rotation, and
    // hands it to every component that needs the local player.
    void SpawnPlayer(const Vector3& coords, const Vector3& rotation);
    // The old player object goes for everybody; a new one comes at a spawn point.
    void Respawn();
    // The local player's object, or none.
    SceneObject* PlayerObject() const;

    // StreamObserver: the time of day, one float from the master client.
    void OnSerializeView(net::NetworkStream& stream, const net::MessageInfo& info) override;

protected:
    void Awake() override;
    void Start() override;

    void OnPlayerEnteredRoom(const net::PlayerInfo& player) override;
    void OnPlayerLeftRoom(const net::PlayerInfo& player) override;
    void OnMasterClientSwitched(const net::PlayerInfo& newMaster) override;
    void OnDisconnected(net::DisconnectCause cause) override;

private:
    void ApplySettings();
    // A server notice in the scene's chat (and the log): on this device only, or for everybody.
    void ShowServerLine(const std::string& text, bool local);

    // Not connected when the scene was made: on the way back to the menu, nothing else runs.
    bool m_LeavingScene = false;
};

} // namespace ew::game
