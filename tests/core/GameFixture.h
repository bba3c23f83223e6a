#pragma once
// A room of devices that go from the menu to a small map through the connector, as players do:
// the map has the game controller on its scene view, a camera, a terrain, the time of day, the
// interface root, the input handler and the spawn points a test asks for. The player template is
// a small one of our own, with every part the controller and the player manager touch; its motor
// is switched off, since these tests place players rather than walk them.
#include "content/scenes/GameContent.h"
#include "content/screens/InventoryScreen.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/Text.h"
#include "game/core/GUIController.h"
#include "game/core/GameController.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/PlayerSaveLink.h"
#include "game/core/SleepingBag.h"
#include "game/core/SpawnPoint.h"
#include "game/items/CharacterEquipment.h"
#include "game/items/Hotbar.h"
#include "game/player/CCDrivenController.h"
#include "game/player/InputManager.h"
#include "game/player/MouseLook.h"
#include "game/player/PlayerInputHandler.h"
#include "game/player/PlayerManager.h"
#include "game/player/PlayerStats.h"
#include "game/player/RaycastManager.h"
#include "game/rooms/MultiplayerConnector.h"
#include "game/player/weapons/WeaponManager.h"
#include "game/world/TimeOfDay.h"
#include "testkit/net/TestRoom.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ew::gamefixture {

using game::GameController;
using game::PlayerManager;

inline constexpr const char* kPlayerTemplate = "TestPlayer";
inline constexpr const char* kBagTemplate = "TestBag";
inline constexpr int kArmourModels = 12;
inline constexpr int kWeaponModels = 6;

// A player save that remembers what it was handed.
class FakeSave : public Component, public game::PlayerSaveLink {
public:
    Vector3 position{0.f};
    Vector2 rotation{0.f};
    int handovers = 0;
    int saves = 0;
    Ref<game::PlayerEventHandler> player;
    game::MouseLook* mouseLook = nullptr;

    Vector3 GetLastPosition() const override { return position; }
    Vector2 GetLastRotation() const override { return rotation; }
    void SetPlayer(game::PlayerEventHandler& hub, game::MouseLook* look) override {
        ++handovers;
        player = Ref<game::PlayerEventHandler>(hub);
        mouseLook = look;
    }
    void SavePlayer() override { ++saves; }
};

struct SpawnAt {
    Vector3 position{0.f};
    float space = 0.f;
    Vector3 euler{0.f};
};

struct SavedPose {
    Vector3 position{0.f};
    Vector2 rotation{0.f};
};

// What the next map load builds; read on each device when it loads the map.
struct MapSetup {
    std::vector<SpawnAt> spawnPoints;
    bool assignPlayerTemplate = true;
    std::optional<SavedPose> save;
    // The game's inventory screen (with the game's items) instead of a bare interface root.
    bool inventoryScreen = false;
};

inline std::shared_ptr<const AnimatorController> BodyAnimation() {
    auto controller = std::make_shared<AnimatorController>("Body");
    controller->AddFloat(PlayerManager::kBodyVerticalParameter);
    return controller;
}

// The player: hub, manager, movement controller (off), a kinematic-capable body, the look root
// (off) with the camera root below it, the ray-cast manager, and the third-person body (off) with
// its animation, name label and twelve armour models (only the underwear, the last, shown).
inline void BuildBarePlayer(SceneObject& root) {
    Scene& scene = root.GetScene();
    auto& view = root.AddComponent<net::NetworkView>();
    root.AddComponent<game::PlayerEventHandler>();
    auto& body = root.AddComponent<RigidBody>();
    body.SetUseGravity(false);
    auto& movement = root.AddComponent<game::CCDrivenController>();
    movement.SetEnabled(false);
    auto& rays = root.AddComponent<game::RaycastManager>();

    SceneObject& lookRoot = scene.CreateObject("LookRoot", &root);
    lookRoot.SetActive(false);
    auto& look = lookRoot.AddComponent<game::MouseLook>();
    look.m_LookRoot = Ref<SceneObject>(lookRoot);
    look.m_PlayerRoot = Ref<SceneObject>(root);
    SceneObject& cameraRoot = scene.CreateObject("CameraRoot", &lookRoot);
    cameraRoot.GetTransform().SetLocalPosition(Vector3(0.f, 1.6f, 0.f));

    SceneObject& model = scene.CreateObject("Model", &root);
    model.SetActive(false);
    auto& animator = model.AddComponent<Animator>(BodyAnimation());
    SceneObject& label = scene.CreateObject("Nickname", &model);
    auto& text = label.AddComponent<Text>();

    auto& manager = root.AddComponent<PlayerManager>();
    manager.characterController = Ref<game::CCDrivenController>(movement);
    manager.worldCameraRoot = Ref<SceneObject>(cameraRoot);
    manager.mouseLook = Ref<game::MouseLook>(look);
    manager.characterModel = Ref<SceneObject>(model);
    manager.raycastManager = Ref<game::RaycastManager>(rays);
    manager.nickname = Ref<Text>(text);
    manager.animator = Ref<Animator>(animator);
    manager.playerStats = Ref<game::PlayerStats>(root.AddComponent<game::PlayerStats>());
    for (int i = 0; i < kArmourModels; ++i) {
        SceneObject& armour = scene.CreateObject("Armour" + std::to_string(i), &model);
        armour.SetActive(i == kArmourModels - 1);
        manager.equipment.emplace_back(armour);
    }
    view.AddObserved(manager);
}

// The same with six plain weapon models in the body's weapon manager.
inline void BuildPlayer(SceneObject& root) {
    BuildBarePlayer(root);
    auto& manager = *root.GetComponent<PlayerManager>();
    auto& weapons = root.AddComponent<game::WeaponManager>();
    for (int i = 0; i < kWeaponModels; ++i) {
        SceneObject& weapon = root.GetScene().CreateObject("Weapon" + std::to_string(i), manager.characterModel.Get());
        weapons.weapons.emplace_back(weapon.AddComponent<game::WeaponBase>());
    }
    manager.weaponManager = Ref<game::WeaponManager>(weapons);
}

inline void BuildBag(SceneObject& root) {
    root.AddComponent<net::NetworkView>();
    root.AddComponent<game::SleepingBag>();
}

inline void BuildMap(Scene& scene, const MapSetup& setup) {
    SceneObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    auto& camera = cameraObject.AddComponent<Camera>();
    scene.CreateObject("Terrain").AddComponent<Terrain>();
    scene.CreateObject("Time of day").AddComponent<game::TimeOfDay>();
    content::InventoryScreen screen;
    if (setup.inventoryScreen) screen = content::BuildInventoryScreen(scene, content::GameItemDatabase(scene.GetApp()));
    else scene.CreateObject("Interface").AddComponent<game::GUIController>();
    auto& input = scene.CreateObject("Input").AddComponent<game::PlayerInputHandler>();
    for (std::size_t i = 0; i < setup.spawnPoints.size(); ++i) {
        const SpawnAt& at = setup.spawnPoints[i];
        SceneObject& point = scene.CreateObject("Spawn" + std::to_string(i));
        point.GetTransform().SetPosition(at.position);
        point.GetTransform().SetEulerAngles(at.euler);
        point.AddComponent<game::SpawnPoint>().SpawnSpace = at.space;
    }

    SceneObject& object = scene.CreateObject("GameController");
    object.SetTag("GameController");
    object.AddComponent<net::NetworkView>().SetSceneViewId(GameController::kSceneViewId);
    object.AddComponent<game::InputManager>();
    auto& controller = object.AddComponent<GameController>();
    if (setup.assignPlayerTemplate) controller.m_PlayerPrefab = kPlayerTemplate;
    controller.mainCamera = Ref<Camera>(camera);
    controller.playerInputHandler = Ref<game::PlayerInputHandler>(input);
    controller.hotbar = Ref<game::Hotbar>(screen.hotbar);
    controller.characterEquipment = Ref<game::CharacterEquipment>(screen.characterEquipment);
    if (setup.save) {
        auto& save = object.AddComponent<FakeSave>();
        save.position = setup.save->position;
        save.rotation = setup.save->rotation;
        controller.SetPlayerSave(save);
    }
}

class GameRoom {
public:
    explicit GameRoom(int devices) : room(devices) {
        room.RegisterScene(0, "Menu", [](Scene&) {});
        auto map = setup;
        room.RegisterScene(1, "Map", [map](Scene& scene) { BuildMap(scene, *map); });
        room.RegisterTemplate(kPlayerTemplate, BuildPlayer);
        room.RegisterTemplate(kBagTemplate, BuildBag);
        for (std::size_t i = 0; i < room.Size(); ++i) {
            room[i].app.Scenes().LoadSceneNow(0);
            game::MultiplayerConnector::Instance(room[i].app);
        }
        room.Step();
    }

    // Every device connects; the first creates room "R" (and so loads the map), the next
    // `count - 1` join in order and follow it there (all of them by default).
    void EnterMap(std::size_t count = SIZE_MAX) {
        for (std::size_t i = 0; i < room.Size(); ++i) game::MultiplayerConnector::Instance(room[i].app).Connect();
        room.Settle();
        net::RoomOptions options;
        options.maxPlayers = 8;
        room[0].net.CreateRoom("R", options);
        room.Settle();
        for (std::size_t i = 1; i < std::min(count, room.Size()); ++i) Join(i);
    }
    // A connected device joins the room late.
    void Join(std::size_t i) {
        room[i].net.JoinRoom("R");
        room.Settle();
        room.Settle();
    }

    ew::App& Device(std::size_t i) { return room[i].app; }
    GameController& Controller(std::size_t i) {
        return *room[i].app.Scenes().ActiveScene().FindFirstComponent<GameController>();
    }
    // Device i's own player object.
    SceneObject* LocalPlayer(std::size_t i) { return Controller(i).PlayerObject(); }
    PlayerManager& LocalManager(std::size_t i) { return *LocalPlayer(i)->GetComponent<PlayerManager>(); }
    net::NetworkView& LocalView(std::size_t i) { return *LocalPlayer(i)->GetComponent<net::NetworkView>(); }
    // Device viewer's copy of device owner's current player, or none.
    PlayerManager* CopyOf(std::size_t viewer, std::size_t owner) {
        net::NetworkView* view = room[viewer].net.FindView(LocalView(owner).ViewId());
        return view ? view->GetComponent<PlayerManager>() : nullptr;
    }
    FakeSave* Save(std::size_t i) { return Controller(i).GetObject().GetComponent<FakeSave>(); }

    std::shared_ptr<MapSetup> setup = std::make_shared<MapSetup>();
    testkit::TestRoom room;
};

} // namespace ew::gamefixture
