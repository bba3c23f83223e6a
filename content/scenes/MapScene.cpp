#include "content/scenes/MapScene.h"

#include "content/building/BuildingContent.h"
#include "content/building/BuildingScreen.h"
#include "content/creatures/CreatureGroups.h"
#include "content/island/IslandNavigation.h"
#include "content/island/IslandScene.h"
#include "content/player/PlayerTemplate.h"
#include "content/player/Surfaces.h"
#include "content/scenes/GameContent.h"
#include "content/scenes/GameControls.h"
#include "content/screens/ChatScreen.h"
#include "content/screens/DamageScreen.h"
#include "content/screens/HudScreen.h"
#include "content/screens/InventoryScreen.h"
#include "content/screens/MapScreen.h"
#include "content/screens/PauseScreen.h"
#include "content/screens/PlayersScreen.h"
#include "content/screens/ShopScreen.h"
#include "content/world/DayNight.h"
#include "content/world/WorldObjects.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/PlayerBuilder.h"
#include "game/core/AudioUtils.h"
#include "game/core/GameController.h"
#include "game/core/SpawnPoint.h"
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
#include "game/persistence/PlayerSave.h"
#include "game/persistence/SceneSave.h"
#include "game/player/SurfaceDatabase.h"
#include "game/player/DamageGUI.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerInputHandler.h"
#include "game/world/groups/AIGroup.h"
#include "net/client/NetworkView.h"
#include "services/device/DeviceServices.h"

namespace ew::content {
namespace {

void BuildSpawnPoints(Scene& scene, const IslandMap& map) {
    SceneObject& points = scene.CreateObject("Spawn Points");
    for (const IslandSpawnPoint& s : map.spawnPoints) {
        SceneObject& point = scene.CreateObject("Spawn Point", &points);
        point.GetTransform().SetPosition(s.position);
        point.GetTransform().SetRotation(Euler(0.f, s.yaw, 0.f));
        point.AddComponent<game::SpawnPoint>().SpawnSpace = kSpawnSpace;
    }
}

Camera& BuildMainCamera(Scene& scene) {
    SceneObject& o = scene.CreateObject(kMainCameraName);
    o.SetTag("MainCamera");
    Camera& camera = o.AddComponent<Camera>();
    camera.SetFieldOfView(60.f);
    camera.SetNearClipPlane(0.1f);
    camera.SetFarClipPlane(1800.f);
    o.AddComponent<AudioListener>();
    return camera;
}

// The axes the game reads through its input manager on top of the on-screen controls.
void AddGameAxes(game::InputManager& input) {
    using Type = game::InputManager::AxisType;
    input.m_Axes.push_back({.name = "Rotate Object", .type = Type::Builtin, .axisName = "Rotate Object"});
    input.m_Axes.push_back({.name = "Mouse ScrollWheel", .type = Type::Builtin, .axisName = "Mouse ScrollWheel"});
}

// The player's own record and, kept by whoever hosts, the built world.
void AddSaves(game::GameController& controller, const BuildingPart& building, const InventoryScreen& screen) {
    auto& playerSave = controller.GetObject().AddComponent<game::PlayerSave>();
    playerSave.hotbar = Ref<game::Hotbar>(screen.hotbar);
    controller.SetPlayerSave(playerSave);
    // The start-up items are a new player's; a returning one has what it saved. The save itself
    // gives a new player the starting item, so the list does not give it twice.
    if (auto* startup = screen.root->GetComponent<game::StartupItems>()) {
        if (playerSave.HasRecord()) {
            startup->m_InventoryItems.clear();
            startup->m_HotbarItems.clear();
        } else if (const game::ItemDatabase* database = screen.inventory->Database()) {
            if (auto starting = database->GetItemById(game::PlayerSave::kStartingItemId))
                for (auto* list : {&startup->m_InventoryItems, &startup->m_HotbarItems})
                    std::erase_if(*list, [&](const auto& item) { return item.m_Name == starting->m_Name; });
        }
    }
    auto& worldSave = building.helpers->GetObject().AddComponent<game::SceneSave>();
    worldSave.buildings = Ref<SceneObject>(*building.buildings);
    worldSave.playerBuilder = Ref<game::PlayerBuilder>(*building.builder);
    worldSave.buildingPrefabs = building.helpers->m_PieceTemplates;
    building.helpers->SceneSave = Ref<Component>(worldSave);
}

// The map and pause screens and the players list freeze the game while they are open.
void BuildPauseScreens(SceneObject& uiRoot, SceneObject& controlGroup, game::PauseManager& pause,
                       const IslandMap& map, game::GameController& controller) {
    pause.controlButtons = Ref<SceneObject>(controlGroup);
    MapScreen mapScreen = BuildMapScreen(uiRoot, controlGroup, map, pause);
    pause.mapCanvas = Ref<SceneObject>(mapScreen.canvas);
    controller.mapManager = Ref<game::MapManager>(mapScreen.manager);
    BuildPauseScreen(uiRoot, controlGroup, pause);

    Transform* players = uiRoot.GetTransform().Find(kPlayersPanelName);
    if (!players) return;
    pause.playersCanvas = Ref<SceneObject>(players->GetObject());
    const Ref<SceneObject> panel(players->GetObject());
    const Ref<game::PauseManager> pauseRef(pause);
    for (const char* name : {kPlayersButtonName, "Players Close"}) {
        Transform* node = uiRoot.GetTransform().Find(name);
        Button* button = node ? node->GetObject().GetComponent<Button>() : nullptr;
        if (!button) continue;
        // After the button's own action has opened or closed the panel.
        button->onClick.AddListener([panel, pauseRef] {
            const SceneObject* p = panel.Get();
            if (game::PauseManager* pm = pauseRef.Get(); p && pm) pm->ShowPlayersList(p->ActiveSelf());
        });
    }
}

} // namespace

void BuildMapScene(Scene& scene) { BuildMapScene(scene, GenerateIsland()); }

void BuildMapScene(Scene& scene, const IslandMap& map) {
    App& app = scene.GetApp();
    // Until the settings screen exists, the look answers the drag from the first run on.
    if (!app.Prefs().HasKey("sensitivity")) app.Prefs().SetFloat("sensitivity", 1.f);

    SceneObject& terrain = BuildIslandTerrain(scene, map);
    BuildWorldObjects(scene, map, terrain);
    BuildSpawnPoints(scene, map);
    Camera& camera = BuildMainCamera(scene);
    BuildDayNight(scene);
    const BuildingPart building = BuildBuildingPart(scene);

    SceneObject& controllerObject = scene.CreateObject(kGameControllerName);
    controllerObject.SetTag("GameController");
    auto& view = controllerObject.AddComponent<net::NetworkView>();
    view.SetSceneViewId(game::GameController::kSceneViewId);
    AddGameAxes(controllerObject.AddComponent<game::InputManager>());
    auto& input = controllerObject.AddComponent<game::PlayerInputHandler>();
    auto& controller = controllerObject.AddComponent<game::GameController>();
    auto& pause = controllerObject.AddComponent<game::PauseManager>();
    view.AddObserved(controller);
    controller.m_PlayerPrefab = kPlayerTemplate;
    controller.m_ItemDatabase = GameItemDatabase(app);
    controller.mainCamera = Ref<Camera>(camera);
    controller.playerInputHandler = Ref<game::PlayerInputHandler>(input);
    controller.m_SurfaceDatabase = MakeSurfaceDatabase();
    for (game::AIGroup* group : BuildCreatureGroups(scene, PlanCreatureGroups(map))) controller.AIGroups.emplace_back(*group);
    SceneObject& audioObject = scene.CreateObject("Audio", &controllerObject);
    audioObject.AddComponent<AudioSource>().SetSpatial(false);
    audioObject.AddComponent<game::AudioUtils>();

    // The interface: the inventory screen, with the on-screen controls in its control group, which
    // sits behind the windows and the hotbar so that the look area never covers them.
    InventoryScreen screen = BuildInventoryScreen(scene, GameItemDatabase(app));
    controller.hotbar = Ref<game::Hotbar>(screen.hotbar);
    controller.characterEquipment = Ref<game::CharacterEquipment>(screen.characterEquipment);
    AddSaves(controller, building, screen);
    Transform* group = screen.root->GetTransform().Find("ControlButtons");
    if (!group) {
        app.GetLog().Error("[MapScene] - The inventory screen has no control group; no on-screen controls");
        return;
    }
    group->SetAsFirstSibling();
    // Under the controls: a flash of blood never hides a button.
    game::DamageGUI& damage = BuildDamageScreen(*screen.root);
    damage.GetTransform().SetAsFirstSibling();
    controller.damageGUI = Ref<game::DamageGUI>(damage);
    // The death fade darkens the view under the blood and the respawn countdown; the rest of the
    // display sits over the controls.
    HudScreen hud = BuildHudScreen(*screen.root);
    hud.fader->GetTransform().SetAsFirstSibling();
    controller.playerVitalsGUI = Ref<game::PlayerVitalsGUI>(hud.vitals);
    controller.playerStatsGUI = Ref<game::PlayerStatsGUI>(hud.stats);
    controller.screenFader = Ref<game::ScreenFader>(hud.fader);
    controller.crosshairManager = Ref<game::CrosshairManager>(hud.crosshair);
    GameControls controls = BuildGameControls(scene, group->GetObject());
    input.BindButtons(*controls.root);
    // Building swaps the action buttons for its own; the stick and the look area stay.
    SceneObject& actions = scene.CreateObject("ActionButtons", &group->GetObject());
    EnsureRectNode(actions).Stretch();
    for (const std::string& name : ControlButtonNames())
        if (Transform* button = group->Find(ControlButtonObject(name))) button->SetParent(&actions.GetTransform(), false);
    SceneObject* hotbarPanel = screen.hotbar->GetObject().Parent();
    BuildingScreen buildingScreen = BuildBuildingScreen(
        scene, *screen.root, actions, hotbarPanel ? *hotbarPanel : screen.hotbar->GetObject(), *building.helpers);
    input.BindButtons(*buildingScreen.buildButtons);
    if (Transform* aim = controls.root->GetTransform().Find(ControlButtonObject("Aim")))
        screen.hotbar->m_AimButtons.emplace_back(aim->GetObject());
    // Over the controls: the chat and the players list.
    services::DeviceServices* device = services::DeviceServices::Of(app);
    game::ChatManager& chat = BuildChatScreen(*screen.root, device ? &device->Keyboard() : nullptr);
    BuildShopScreen(screen, GameItemDatabase(app));
    BuildPlayersScreen(*screen.root, chat);
    BuildPauseScreens(*screen.root, group->GetObject(), pause, map, controller);
}

} // namespace ew::content
