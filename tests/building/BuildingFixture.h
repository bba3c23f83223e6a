/*
 * Runs one or more devices in a shared network room, each with the same hand-built scene, and
 * gives the tests one handle per device. BuildingRoom's constructor does the whole setup in order:
 * register the scene and templates, connect, enter the room, load the scene, then wire the player.
 * Builder holds plain pointers into that loaded scene, with helpers to pose the player, fill
 * containers and count what was placed. A test acts through a Builder, steps or settles the room,
 * then reads back the counts, the preview or the names kept by RecordingSave.
 */
#pragma once
// Devices of one room standing on flat ground with the game's building part: the preview engine,
// the player's builder, the building menu and the inventory screen, and a bare player (a hub at
// the feet, a camera at eye height) whose pose each test sets by hand.
#include "content/building/BuildingContent.h"
#include "content/building/BuildingScreen.h"
#include "content/scenes/GameContent.h"
#include "content/screens/InventoryScreen.h"
#include "engine/core/Core.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/Text.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/BuildingMenu.h"
#include "game/building/BuildingPiece.h"
#include "game/building/PlacementTally.h"
#include "game/building/PlayerBuilder.h"
#include "game/building/SceneSaveLink.h"
#include "game/building/Socket.h"
#include "game/core/GUIController.h"
#include "game/core/GameStatics.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/Hotbar.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "game/items/StartupItems.h"
#include "net/client/NetworkService.h"
#include "testkit/net/TestRoom.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ew::building_test {

// The number the scene is registered under and loaded by; the room itself is entered with the name
// "Build".
inline constexpr int kBuildScene = 1;
inline constexpr float kEyeHeight = 1.6f;

// The world save as the building code sees it: each rewrite keeps the names it would record.
class RecordingSave : public Component, public game::SceneSaveLink {
public:
    // Asks the building helpers which pieces belong in the record, with `leaving` passed on so
    // that a piece on its way out can be left out. One entry is added per call, even when the list
    // is empty, so a test can tell a rewrite with no pieces from no rewrite at all.
    void SaveObjectPlacing(const game::BuildingPiece* leaving) override {
        std::vector<std::string> names;
        if (auto* helpers = game::MonoSingleton<game::BuildingHelpers>::Instance(GetApp()))
            for (game::BuildingPiece* piece : helpers->PiecesToRecord(leaving)) names.push_back(piece->m_PieceName);
        writes.push_back(std::move(names));
    }
    // Oldest first: back() is the latest record, and size() is the number of rewrites since a test
    // last cleared it.
    std::vector<std::vector<std::string>> writes;
};

// Owns nothing: the pointers lead into the scene that was active when Attach ran, so they must not
// be used once that scene has been replaced.
struct Builder {
    App* app = nullptr;
    game::BuildingHelpers* helpers = nullptr;
    game::PlayerBuilder* builder = nullptr;
    game::BuildingMenu* menu = nullptr;
    game::PlayerEventHandler* hub = nullptr;
    Camera* camera = nullptr;
    content::InventoryScreen screen;
    RecordingSave* save = nullptr;

    SceneObject& Player() const { return hub->GetObject(); }
    game::ItemContainer* Container(const std::string& name) const { return screen.gui->FindContainer(name); }
    game::BuildingPiece& Template(const std::string& name) const {
        game::BuildingPiece* piece = helpers->FindPieceTemplate(name);
        EXPECT_NE(piece, nullptr) << name;
        return *piece;
    }
    // Feet at `feet`, eye looking at `target`.
    void StandAndLookAt(const Vector3& feet, const Vector3& target) const {
        Player().GetTransform().SetPosition(feet);
        const Vector3 eye = feet + Vector3(0.f, kEyeHeight, 0.f);
        // The body turns about the vertical alone, so the height is dropped from its direction.
        // With feet at (0, 0, -4) and the target at the origin, the eye is at (0, 1.6, -4), the
        // body faces (0, 0, 4) and the camera looks along (0, -1.6, 4).
        const Vector3 flat(target.x - eye.x, 0.f, target.z - eye.z);
        // A target straight above or below the eye leaves no horizontal direction to face, so the
        // body keeps its old heading.
        if (flat.x != 0.f || flat.z != 0.f) Player().GetTransform().SetRotation(LookRotation(flat));
        // Done after the body's turn: the camera is a child of the player, and turning the parent
        // later would swing the view off the target.
        camera->GetTransform().SetRotation(LookRotation(target - eye));
    }
    // Puts items in the hotbar and takes the slot holding them in hand.
    void Hold(const std::string& item, int count) const {
        int added = 0;
        // `added` reports how many items found room; the check makes a full hotbar show up here
        // and not as a puzzling failure later in the test.
        screen.inventory->AddItemToCollection(item, count, "Hotbar", added);
        EXPECT_EQ(added, count) << item;
        for (std::size_t i = 0; i < screen.hotbar->HotbarSlots().size(); ++i) {
            game::Slot* slot = screen.hotbar->HotbarSlots()[i].Get();
            // Looks the item up by name because the container picks the slot. The first match is
            // selected and the search ends there.
            if (slot && slot->CurrentItem() && slot->CurrentItem()->Name() == item) {
                screen.hotbar->TrySelectSlot(static_cast<int>(i));
                break;
            }
        }
    }
    // Goes to the inventory and leaves the hand alone. Count reads the same container, so what a
    // piece cost shows as the difference between the two.
    void Give(const std::string& item, int count) const {
        int added = 0;
        screen.inventory->AddItemToCollection(item, count, "Inventory", added);
        EXPECT_EQ(added, count) << item;
    }
    int Count(const std::string& item) const { return Container("Inventory")->GetItemCount(item); }
    // The pieces of that name created through the room on this device.
    int Placed(const std::string& name) const {
        // Matches the full template path, so a wall does not count as a foundation. A piece
        // already asked to go, through its view or its object, is left out even while it can still
        // be found in the scene.
        int n = 0;
        for (auto* view : app->Scenes().ActiveScene().FindComponents<net::NetworkView>())
            if (view->TemplatePath() == game::BuildingHelpers::kPlacementFolder + name && !view->IsDestroyRequested() &&
                !view->GetObject().IsDestroyRequested())
                ++n;
        return n;
    }
    SceneObject* Preview() const { return helpers->m_CurrentPreview.Get(); }
};

class BuildingRoom {
public:
    // Ground height at (x, z); flat by default.
    explicit BuildingRoom(int devices = 1, std::function<float(float, float)> ground = {})
        : room(devices), m_Ground(std::move(ground)) {
        // The scene builder captures this object and reads m_Ground when the scene loads, so the
        // room has to stay where it was constructed.
        room.RegisterScene(kBuildScene, "Build", [this](Scene& scene) { BuildScene(scene); });
        for (std::size_t i = 0; i < room.Size(); ++i) {
            content::RegisterBuildingContent(room[i].app);
            // Other networked templates a forged request might name.
            for (const char* path : {"Player", "Pickups/Wood"})
                room[i].app.Templates().Register(path, [](SceneObject& root) { root.AddComponent<net::NetworkView>(); });
        }
        room.ConnectAll();
        net::RoomOptions options;
        // Makes the players' user ids known in the room; a placed piece carries its owner's id,
        // which the placement tests compare with the placing client's.
        options.publishUserIds = true;
        room.EnterRoom("Build", options);
        for (std::size_t i = 0; i < room.Size(); ++i) {
            // Loaded after the room is entered, and before Attach, which searches the active scene
            // for the parts it points to.
            room[i].app.Scenes().LoadSceneNow(kBuildScene);
            builders.push_back(Attach(room[i].app));
        }
        room.Step(2);
    }

    Builder& operator[](std::size_t i) { return builders.at(i); }
    void Step(int frames = 1) { room.Step(frames); }
    void Settle() { room.Settle(); }

    testkit::TestRoom room;
    std::vector<Builder> builders;

private:
    void BuildScene(Scene& scene) {
        App& app = scene.GetApp();
        // 200 m of ground round the origin, at height 0 unless the test shapes it.
        SceneObject& ground = scene.CreateObject("Terrain");
        // The terrain's corner is 100 m back on both axes, which centres it on the origin, and its
        // base is 10 m down, which leaves room for ground below height 0.
        ground.GetTransform().SetPosition(Vector3(-100.f, -10.f, -100.f));
        auto& terrain = ground.AddComponent<Terrain>();
        constexpr int kResolution = 201;
        terrain.Data().SetHeightmapResolution(kResolution);
        terrain.Data().SetSize({200.f, 40.f, 200.f});
        for (int z = 0; z < kResolution; ++z)
            for (int x = 0; x < kResolution; ++x) {
                // 201 samples over 200 m put one sample on each metre, so sample 0 is at -100,
                // sample 100 at 0 and sample 200 at 100.
                const float wx = -100.f + static_cast<float>(x), wz = -100.f + static_cast<float>(z);
                const float h = m_Ground ? m_Ground(wx, wz) : 0.f;
                // Heights are measured from the terrain's base at -10: flat ground stores 10 to
                // lie at world height 0. With a terrain 40 m high, a test's ground can run from
                // -10 to 30.
                terrain.Data().SetHeight(x, z, h + 10.f);
            }
        ground.AddComponent<TerrainCollider>();

        content::BuildingPart part = content::BuildBuildingPart(scene);
        // Takes the place of the world save, so record rewrites end up in memory where the tests
        // can read them.
        part.helpers->SceneSave = Ref<Component>(part.helpers->GetObject().AddComponent<RecordingSave>());
        content::InventoryScreen screen = content::BuildInventoryScreen(scene, content::GameItemDatabase(app));
        // Without the starting items the containers begin empty, and a test's counts come from
        // what it handed out: 10 wood less a foundation's 6 is exactly 4.
        if (auto* startup = screen.root->GetComponent<game::StartupItems>()) {
            startup->m_HotbarItems.clear();
            startup->m_InventoryItems.clear();
        }
        // The building screen needs a parent for its controls; if the inventory screen has no such
        // node, its root serves instead.
        Transform* controls = screen.root->GetTransform().Find("ControlButtons");
        content::BuildBuildingScreen(scene, *screen.root, controls ? controls->GetObject() : *screen.root,
                                     *screen.hotbar->GetObject().Parent(), *part.helpers);

        SceneObject& player = scene.CreateObject("Player");
        player.AddComponent<game::PlayerEventHandler>();
        SceneObject& eye = scene.CreateObject("Eye", &player);
        eye.GetTransform().SetLocalPosition(Vector3(0.f, kEyeHeight, 0.f));
        eye.SetTag("MainCamera");
        eye.AddComponent<Camera>();
    }

    // Finds the parts again by type, since what BuildScene got back from the content builders was
    // local to it and gone once the scene was loaded.
    static Builder Attach(App& app) {
        Builder b;
        b.app = &app;
        Scene& scene = app.Scenes().ActiveScene();
        b.helpers = scene.FindFirstComponent<game::BuildingHelpers>();
        b.builder = scene.FindFirstComponent<game::PlayerBuilder>();
        b.menu = scene.FindFirstComponent<game::BuildingMenu>();
        b.hub = scene.FindFirstComponent<game::PlayerEventHandler>();
        b.camera = scene.FindFirstComponent<Camera>();
        b.save = scene.FindFirstComponent<RecordingSave>();
        b.screen.gui = scene.FindFirstComponent<game::GUIController>();
        b.screen.inventory = scene.FindFirstComponent<game::InventoryController>();
        b.screen.hotbar = scene.FindFirstComponent<game::Hotbar>();
        b.screen.root = &b.screen.gui->GetObject();
        // Filled before the SetPlayer calls below, three of which are handed no player of their
        // own.
        game::GameStatics& statics = game::GameStatics::Of(app);
        statics.LocalPlayer = Ref<game::PlayerEventHandler>(b.hub);
        statics.WorldCamera = Ref<Camera>(b.camera);
        statics.m_Player = Ref<SceneObject>(b.hub->GetObject());
        b.screen.gui->SetPlayer(b.hub);
        b.screen.inventory->SetPlayerListeners(*b.hub);
        b.builder->SetPlayer();
        b.menu->SetPlayer();
        b.screen.hotbar->SetPlayer();
        return b;
    }

    std::function<float(float, float)> m_Ground;
};

} // namespace ew::building_test
