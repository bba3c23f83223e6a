/*
 * Runs the game controller on simulated devices that share a room and checks spawning, respawning,
 * sleeping bags, draw distance, lost rooms and the time of day. A test fills g.setup first,
 * because the map is built from it on EnterMap, and then steps or settles the room so that
 * messages and destruction can take effect. Device 0 acts as the master, whose leaving ends the
 * game for the others. The last two tests look at how scene-wide components and shared assets are
 * found for one device.
 */
#include "core/GameFixture.h"

#include "engine/math/Rotation.h"
#include "game/core/MonoSingleton.h"
#include "game/core/RemoteProcedures.h"
#include "game/core/ScriptableSingleton.h"
#include "testkit/MathExpect.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace ew;
using namespace ew::gamefixture;
using ew::game::GameStatics;

namespace {

// Distance on the ground plane. Height is left out so that tests can check it separately and
// exactly.
float Horizontal(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

// Orientations compared as rotations, so equal Euler angles written differently still match.
float DegreesBetween(const Quaternion& a, const Vector3& euler) { return Angle(a, Euler(euler)); }

// The result of Camera::Main is dereferenced unchecked, so the active scene must have a main
// camera when this is called.
Camera& MainCamera(GameRoom& g, std::size_t i) {
    return *Camera::Main(g.Device(i).Scenes().ActiveScene());
}

} // namespace

TEST(GameController, SpawnsTheLocalPlayerAtASpawnPointAndHandsItOver) {
    GameRoom g(1);
    // A spawn point is a position, a radius around it and Euler angles. Radius 0 makes the place
    // exact, which is why the position can be compared with == below.
    g.setup->spawnPoints = {{Vector3(5.f, 2.f, 7.f), 0.f, Vector3(10.f, 90.f, 0.f)}};
    EXPECT_FALSE(GameController::isPlaying(g.Device(0)));
    g.EnterMap();

    SceneObject* player = g.LocalPlayer(0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetTransform().Position(), Vector3(5.f, 2.f, 7.f));

    auto* hub = player->GetComponent<game::PlayerEventHandler>();
    PlayerManager& manager = g.LocalManager(0);
    EXPECT_EQ(GameController::LocalPlayer(g.Device(0)), hub);
    EXPECT_TRUE(GameController::isPlaying(g.Device(0)));
    EXPECT_EQ(manager.m_GameController.Get(), &g.Controller(0));

    // The world camera rides on the player's camera root, at its origin.
    Camera& camera = MainCamera(g, 0);
    EXPECT_EQ(GameController::WorldCamera(g.Device(0)), &camera);
    EXPECT_EQ(camera.GetTransform().Parent(), &manager.worldCameraRoot->GetTransform());
    EXPECT_EQ(camera.GetTransform().LocalPosition(), Vector3(0.f));
    EXPECT_EQ(camera.GetTransform().LocalRotation(), IdentityRotation());
    EXPECT_EQ(manager.raycastManager->WorldCamera(), &camera);

    Scene& scene = g.Device(0).Scenes().ActiveScene();
    EXPECT_EQ(scene.FindFirstComponent<game::PlayerInputHandler>()->Player(), hub);
    EXPECT_EQ(GameController::InputManager(g.Device(0)), g.Controller(0).GetComponent<game::InputManager>());
    EXPECT_EQ(scene.FindFirstComponent<game::GUIController>()->Player(), hub);
    // The look starts with the spawn point's pitch and yaw.
    EXPECT_TRUE(testkit::VecNear(Vector3(manager.mouseLook->LookAngles(), 0.f), Vector3(10.f, 90.f, 0.f)));
}

TEST(GameController, ASpawnPointPlacesWithinItsSpaceAtItsOwnHeight) {
    struct Case {
        float space;
    };
    for (const Case c : {Case{0.f}, Case{3.f}}) {
        SCOPED_TRACE(c.space);
        GameRoom g(1);
        const Vector3 at(10.f, 4.f, -3.f);
        g.setup->spawnPoints = {{at, c.space, Vector3(0.f, 45.f, 0.f)}};
        g.EnterMap();
        GameController& controller = g.Controller(0);
        // Largest distance seen in 200 random poses. With space 3 it has to exceed 1.5, which
        // placing near the centre would never reach; with space 0 it has to stay exactly 0.
        float farthest = 0.f;
        for (int i = 0; i < 200; ++i) {
            const GameController::SpawnPose pose = controller.GetSpawnPoint();
            EXPECT_EQ(pose.position.y, at.y);
            const float d = Horizontal(pose.position, at);
            EXPECT_LE(d, c.space + 1e-4f);
            farthest = std::max(farthest, d);
            EXPECT_LT(DegreesBetween(Euler(pose.rotation), Vector3(0.f, 45.f, 0.f)), 0.01f);
        }
        if (c.space == 0.f) EXPECT_EQ(farthest, 0.f);
        else EXPECT_GT(farthest, c.space * 0.5f); // the whole space is used, not just the centre
    }
}

TEST(GameController, StartsAtTheSavedPoseUnlessTheSavedPositionIsZero) {
    const SpawnAt spawn{Vector3(5.f, 2.f, 7.f), 0.f, Vector3(0.f, 90.f, 0.f)};
    struct Case {
        const char* name;
        // nullopt means the map gets no save, which is why g.Save(0) is tested for null below. In
        // the "zero position" row there is a save, but its look of 25, 140 is discarded along with
        // its position.
        std::optional<SavedPose> save;
        Vector3 position;
        Vector2 look;
    };
    const Case cases[] = {
        {"saved", SavedPose{Vector3(12.f, 3.f, -8.f), Vector2(25.f, 140.f)}, Vector3(12.f, 3.f, -8.f), Vector2(25.f, 140.f)},
        // A zero position is what the save gives when it has none: the spawn point decides.
        {"zero position", SavedPose{Vector3(0.f), Vector2(25.f, 140.f)}, spawn.position, Vector2(0.f, 90.f)},
        {"no save", std::nullopt, spawn.position, Vector2(0.f, 90.f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRoom g(1);
        g.setup->spawnPoints = {spawn};
        g.setup->save = c.save;
        g.EnterMap();
        ASSERT_NE(g.LocalPlayer(0), nullptr);
        EXPECT_EQ(g.LocalPlayer(0)->GetTransform().Position(), c.position);
        PlayerManager& manager = g.LocalManager(0);
        EXPECT_TRUE(testkit::VecNear(Vector3(manager.mouseLook->LookAngles(), 0.f), Vector3(c.look, 0.f)));
        if (FakeSave* save = g.Save(0)) {
            // The save is handed the new player and its look once, at the spawn.
            EXPECT_EQ(save->handovers, 1);
            EXPECT_EQ(save->player.Get(), GameController::LocalPlayer(g.Device(0)));
            EXPECT_EQ(save->mouseLook, manager.mouseLook.Get());
        }
    }
}

TEST(GameController, RespawnsOnlyAtTheLocalPlayersOwnSleepingBags) {
    GameRoom g(2);
    // None of these places coincides with a bag, so a respawn that ignored the bags would fail the
    // position check.
    g.setup->spawnPoints = {{Vector3(-40.f, 0.f, 0.f)}, {Vector3(0.f, 0.f, -40.f)}, {Vector3(40.f, 0.f, 40.f)}};
    g.EnterMap();
    // The owner's device creates the bag, and the first data value carries the user id. A device
    // lists the bag when that id is its own, so the copies on other devices stay out of their
    // lists.
    auto bag = [&](std::size_t owner, const Vector3& at, float yaw, net::ValueArray data) {
        return g.room[owner].net.Instantiate(kBagTemplate, at, Euler(0.f, yaw, 0.f), 0, std::move(data));
    };
    const std::string own = g.room[0].net.UserId();
    bag(1, Vector3(50.f, 1.f, 50.f), 0.f, {net::Value(g.room[1].net.UserId())}); // another player's
    bag(0, Vector3(20.f, 1.f, 20.f), 30.f, {net::Value(own)});
    SceneObject* second = bag(0, Vector3(30.f, 2.f, -30.f), 200.f, {net::Value(own)});
    g.room.Settle();
    ASSERT_EQ(GameController::SleepingBag(g.Device(0)).size(), 2u);
    ASSERT_EQ(GameController::SleepingBag(g.Device(1)).size(), 1u); // its own only, not the copies of ours

    std::set<std::pair<float, float>> used;
    // If both bags are equally likely, 20 draws miss one of them about once in 500,000 runs (2
    // times 0.5 to the power of 20), so the check for two used places is dependable.
    for (int i = 0; i < 20; ++i) {
        g.Controller(0).Respawn();
        g.room.Step();
        const Transform& at = g.LocalPlayer(0)->GetTransform();
        const bool onFirst = at.Position() == Vector3(20.f, 1.f, 20.f);
        const bool onSecond = at.Position() == Vector3(30.f, 2.f, -30.f);
        EXPECT_TRUE(onFirst || onSecond) << "respawned at " << at.Position().x << ", " << at.Position().z;
        EXPECT_LT(DegreesBetween(at.Rotation(), Vector3(0.f, onFirst ? 30.f : 200.f, 0.f)), 0.01f);
        used.insert({at.Position().x, at.Position().z});
    }
    EXPECT_EQ(used.size(), 2u); // both bags are chosen, at random

    // A bag destroyed goes from the list; the remaining one takes every respawn.
    ASSERT_TRUE(g.room[0].net.Destroy(*second));
    g.room.Settle();
    ASSERT_EQ(GameController::SleepingBag(g.Device(0)).size(), 1u);
    for (int i = 0; i < 5; ++i) {
        g.Controller(0).Respawn();
        g.room.Step();
        EXPECT_EQ(g.LocalPlayer(0)->GetTransform().Position(), Vector3(20.f, 1.f, 20.f));
    }
}

TEST(GameController, ABagWithoutAnOwnerIdIsLoggedAndNobodysBag) {
    GameRoom g(1);
    g.EnterMap();
    struct Case {
        const char* name;
        net::ValueArray data;
        bool warned;
    };
    const Case cases[] = {
        {"no data", {}, true},
        {"a number", {net::Value(std::int32_t{7})}, true},
        {"an empty id", {net::Value(std::string())}, false}, // a text, but nobody's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one room and one log. Without clearing it, the warnings of the first two
        // would be counted for the empty id, which must cause none.
        g.room[0].log.Clear();
        SceneObject* bag = g.room[0].net.Instantiate(kBagTemplate, Vector3(1.f), IdentityRotation(), 0, c.data);
        // The bag itself is created all the same; it is just not registered.
        ASSERT_NE(bag, nullptr);
        EXPECT_FALSE(bag->GetComponent<game::SleepingBag>()->IsRegistered());
        EXPECT_TRUE(GameController::SleepingBag(g.Device(0)).empty());
        EXPECT_EQ(g.room[0].log.Count("has no owner id in its instantiation data") > 0, c.warned);
    }
}

TEST(GameController, RespawnMakesANewPlayerForEverybody) {
    GameRoom g(2);
    g.setup->spawnPoints = {{Vector3(3.f, 0.f, 3.f), 2.f}};
    // A save is present but leaves the place to the spawn point. It is needed to count the
    // handovers: one at the first spawn and a second after the respawn.
    g.setup->save = SavedPose{}; // nothing saved
    g.EnterMap();
    const std::int32_t oldId = g.LocalView(0).ViewId();
    // A Ref turns false once its object is destroyed, so the check after the respawn can tell that
    // device 1's copy is gone. A plain pointer could not show that.
    Ref<SceneObject> oldCopy(&g.CopyOf(1, 0)->GetObject());
    ASSERT_TRUE(oldCopy);

    g.LocalManager(0).Respawn(); // as the death handler asks
    g.room.Settle();

    EXPECT_EQ(g.room[0].net.FindView(oldId), nullptr);
    EXPECT_EQ(g.room[1].net.FindView(oldId), nullptr);
    EXPECT_FALSE(oldCopy);
    const std::int32_t newId = g.LocalView(0).ViewId();
    EXPECT_NE(newId, oldId);
    PlayerManager* copy = g.CopyOf(1, 0);
    ASSERT_NE(copy, nullptr);
    // Measured on device 1's copy, so this also shows that the random place reached the other
    // device.
    EXPECT_LE(Horizontal(copy->GetTransform().Position(), Vector3(3.f, 0.f, 3.f)), 2.f + 1e-4f);

    // The camera survives the old body and rides on the new one; the save follows the new hub.
    Camera& camera = MainCamera(g, 0);
    EXPECT_EQ(camera.GetTransform().Parent(), &g.LocalManager(0).worldCameraRoot->GetTransform());
    EXPECT_EQ(GameController::LocalPlayer(g.Device(0)), g.LocalPlayer(0)->GetComponent<game::PlayerEventHandler>());
    EXPECT_EQ(g.Save(0)->handovers, 2);
    EXPECT_EQ(g.Save(0)->player.Get(), GameController::LocalPlayer(g.Device(0)));
    EXPECT_TRUE(g.room[0].log.Contains("[Server]: <color=cyan>device0</color> is respawned"));
}

TEST(GameController, NoTemplateOrNoPlaceToSpawn) {
    {
        GameRoom g(1);
        g.setup->spawnPoints = {{Vector3(5.f)}};
        g.setup->assignPlayerTemplate = false;
        g.EnterMap();
        EXPECT_TRUE(g.room[0].log.Contains(LogLevel::Error, "Player Prefabs I was not assigned yet!"));
        EXPECT_EQ(g.LocalPlayer(0), nullptr);
        EXPECT_FALSE(GameController::isPlaying(g.Device(0)));
    }
    {
        // Unlike a missing template, missing spawn points do not prevent the spawn: the player
        // appears at the origin, unrotated, and the log gets a warning instead of an error.
        GameRoom g(1);
        g.EnterMap();
        EXPECT_TRUE(g.room[0].log.Contains(LogLevel::Warning, "Doesn't have spawn point in scene"));
        ASSERT_NE(g.LocalPlayer(0), nullptr);
        EXPECT_EQ(g.LocalPlayer(0)->GetTransform().Position(), Vector3(0.f));
        EXPECT_EQ(g.LocalPlayer(0)->GetTransform().Rotation(), IdentityRotation());
    }
}

TEST(GameController, DrawDistanceSetting) {
    struct Case {
        const char* name;
        std::function<void(Preferences&)> set;
        // A setting of 5 gives 500 for all three distances. An unusable one, such as 0, -3 or a
        // text, leaves 1000, 2000 and 1000 just as an absent one does, but is reported in the log.
        float far, trees, basemap; // what the map ends up with
        bool warned;
    };
    const Case cases[] = {
        {"absent", [](Preferences&) {}, 1000.f, 2000.f, 1000.f, false},
        {"5", [](Preferences& p) { p.SetInt("draw_distance", 5); }, 500.f, 500.f, 500.f, false},
        {"0", [](Preferences& p) { p.SetInt("draw_distance", 0); }, 1000.f, 2000.f, 1000.f, true},
        {"-3", [](Preferences& p) { p.SetInt("draw_distance", -3); }, 1000.f, 2000.f, 1000.f, true},
        {"a text", [](Preferences& p) { p.SetString("draw_distance", "far"); }, 1000.f, 2000.f, 1000.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRoom g(1);
        c.set(g.Device(0).Prefs());
        g.EnterMap();
        Scene& scene = g.Device(0).Scenes().ActiveScene();
        EXPECT_EQ(MainCamera(g, 0).FarClipPlane(), c.far);
        EXPECT_EQ(scene.FindFirstComponent<Terrain>()->TreeDistance(), c.trees);
        EXPECT_EQ(scene.FindFirstComponent<Terrain>()->BasemapDistance(), c.basemap);
        EXPECT_EQ(g.room[0].log.Count("Ignored the preference \"draw_distance\"") > 0, c.warned);
    }
}

TEST(GameController, NotConnectedGoesBackToTheMenuWithoutSpawning) {
    GameRoom g(1);
    g.setup->spawnPoints = {{Vector3(5.f)}};
    // Loads the map scene directly, without connecting or joining a room first.
    ASSERT_TRUE(g.Device(0).Scenes().LoadSceneNow(1));
    g.room.Step(2);
    EXPECT_EQ(g.Device(0).Scenes().ActiveSceneIndex(), 0);
    EXPECT_EQ(GameController::LocalPlayer(g.Device(0)), nullptr);
    EXPECT_FALSE(GameController::isPlaying(g.Device(0)));
    // These two lines make sure that no spawn was attempted and failed; a missing player alone
    // would not tell the difference.
    EXPECT_FALSE(g.room[0].log.Contains("Failed to network-instantiate"));
    EXPECT_FALSE(g.room[0].log.Contains("Failed to spawn"));
}

TEST(GameController, WhenTheMasterLeavesEveryoneElseReturnsToTheMenuWithServeroff) {
    GameRoom g(3);
    g.setup->spawnPoints = {{Vector3(5.f)}};
    g.EnterMap();
    for (std::size_t i = 0; i < 3; ++i) ASSERT_EQ(g.Device(i).Scenes().ActiveSceneIndex(), 1);
    // Puts one bag into device 1's list, so that finding the list empty afterwards means
    // something.
    g.room[1].net.Instantiate(kBagTemplate, Vector3(1.f), IdentityRotation(), 0, {net::Value(g.room[1].net.UserId())});
    g.room.Settle();
    ASSERT_EQ(GameController::SleepingBag(g.Device(1)).size(), 1u);

    g.room[0].net.LeaveRoom();
    // Two rounds, since the others must first learn that the master is gone and then leave the
    // room and load the menu themselves.
    g.room.Settle();
    g.room.Settle();
    for (std::size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(g.room[i].net.InRoom());
        EXPECT_EQ(g.Device(i).Scenes().ActiveSceneIndex(), 0);
        EXPECT_EQ(g.Device(i).Prefs().GetInt("serveroff", 0), 1);
        // The map's lists empty themselves with the map.
        EXPECT_TRUE(GameController::SpawnPoints(g.Device(i)).empty());
        EXPECT_TRUE(GameController::SleepingBag(g.Device(i)).empty());
    }
    EXPECT_FALSE(g.Device(0).Prefs().HasKey("serveroff")); // it left by itself
    EXPECT_EQ(g.Device(0).Scenes().ActiveSceneIndex(), 0);
}

TEST(GameController, PlayersJoiningAndLeavingAreAnnounced) {
    GameRoom g(2);
    g.EnterMap();
    EXPECT_TRUE(g.room[0].log.Contains(LogLevel::Info, "[Server]: <color=cyan>device1</color> is connected"));
    // Device 1 is not the master, so its leaving is announced and changes nothing else for device
    // 0, which stays on the map.
    g.room[1].net.LeaveRoom();
    g.room.Settle();
    EXPECT_TRUE(g.room[0].log.Contains(LogLevel::Info, "[Server]: <color=#C0C0C0>device1</color> disconnected"));
    // The master stayed: nobody is told the server is off.
    EXPECT_FALSE(g.Device(0).Prefs().HasKey("serveroff"));
    EXPECT_FALSE(g.Device(1).Prefs().HasKey("serveroff"));
    EXPECT_EQ(g.Device(0).Scenes().ActiveSceneIndex(), 1);
}

namespace {

// A device on the room's network whose link a test can cut.
struct CuttableDevice {
    explicit CuttableDevice(testkit::TestRoom& room, std::shared_ptr<MapSetup> setup)
        : transport(room.Network().CreateClient()), wire(*transport) {
        net = &app.SetService(std::make_unique<net::NetworkService>(
            app, std::move(transport), net::NetworkSettings{.serverAddress = testkit::TestRoom::kAddress}));
        net->SetNickname("cuttable");
        net->SetProcedures(game::RemoteProcedureTable());
        // The scenes have to be registered before LoadSceneNow can find them by index.
        app.Scenes().Register(0, "Menu", [](Scene&) {});
        // The shared pointer is captured by value, so the setup lives as long as the scene builder
        // that reads it.
        app.Scenes().Register(1, "Map", [setup](Scene& scene) { BuildMap(scene, *setup); });
        app.Templates().Register(kPlayerTemplate, BuildPlayer);
        app.Scenes().LoadSceneNow(0);
        game::MultiplayerConnector::Instance(app);
    }
    // Declared first because log is constructed from its logger, and destroyed last. It also owns
    // the network service, which takes over the transport.
    App app{AppOptions{.name = "cuttable", .seed = 1, .consoleLog = false}};
    LogCapture log{app.GetLog()};
    std::unique_ptr<net::LoopbackClientTransport> transport;
    // Refers to the transport itself, not to the pointer above, which is empty once the
    // constructor has moved it into the service. It is initialised from that pointer and so must
    // stay declared after it. Tests need it for the id that Sever takes.
    net::LoopbackClientTransport& wire;
    net::NetworkService* net = nullptr;
};

} // namespace

TEST(GameController, ALostConnectionLeavesTheDisconnectedNotice) {
    GameRoom g(2);
    g.EnterMap();
    CuttableDevice d(g.room, g.setup);
    // The cuttable device is not one of the room's own, so it has to be stepped separately, by the
    // same frame length.
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            g.room.Step();
            d.app.Step(testkit::TestRoom::kFrame);
        }
    };
    game::MultiplayerConnector::Instance(d.app).Connect();
    // Connecting takes some frames and must be finished before the room is asked for; the steps
    // after JoinRoom cover joining and loading the map.
    step(6);
    d.net->JoinRoom("R");
    step(8);
    ASSERT_EQ(d.app.Scenes().ActiveSceneIndex(), 1);
    ASSERT_NE(GameController::LocalPlayer(d.app), nullptr);

    // The link is cut on the network's side without the device asking for it, and that is what
    // sets "disconnected". The deliberate Disconnect further down also ends in the menu but leaves
    // the key unset.
    g.room.Network().Sever(d.wire.Id());
    step(8);
    EXPECT_EQ(d.app.Prefs().GetInt("disconnected", 0), 1);
    EXPECT_EQ(d.app.Scenes().ActiveSceneIndex(), 0);

    // Disconnecting on purpose is no lost connection.
    g.room[1].net.Disconnect();
    step(8);
    EXPECT_EQ(g.Device(1).Scenes().ActiveSceneIndex(), 0);
    EXPECT_FALSE(g.Device(1).Prefs().HasKey("disconnected"));
}

TEST(GameController, LosingTheLinkWhileLeavingARoomWithoutItsCreatorStillEndsInTheMenu) {
    GameRoom g(1);
    g.EnterMap();
    CuttableDevice d(g.room, g.setup);
    auto step = [&]() {
        g.room.Step();
        d.app.Step(testkit::TestRoom::kFrame);
    };
    game::MultiplayerConnector::Instance(d.app).Connect();
    for (int i = 0; i < 6; ++i) step();
    d.net->JoinRoom("R");
    for (int i = 0; i < 8; ++i) step();
    ASSERT_EQ(d.app.Scenes().ActiveSceneIndex(), 1);

    // The creator goes; the controller marks the server off and asks to leave, and the link drops
    // before the server can answer.
    g.room[0].net.LeaveRoom();
    // Stops at the first frame in which "serveroff" shows up, at most 20 frames on. The cut has to
    // fall between that mark and the server's answer, and a fixed number of steps could miss this
    // moment.
    for (int i = 0; i < 20 && !d.app.Prefs().HasKey("serveroff"); ++i) step();
    ASSERT_EQ(d.app.Prefs().GetInt("serveroff", 0), 1);
    g.room.Network().Sever(d.wire.Id());
    // No answer to the leave request can arrive now, so the way back to the menu must not depend
    // on it.
    for (int i = 0; i < 8; ++i) step();
    EXPECT_EQ(d.app.Scenes().ActiveSceneIndex(), 0);
    EXPECT_FALSE(d.net->InRoom());
}

TEST(GameController, TheMasterStreamsTheTimeOfDay) {
    GameRoom g(2);
    g.EnterMap();
    auto* masterTime = game::MonoSingleton<game::TimeOfDay>::Instance(g.Device(0));
    auto* clientTime = game::MonoSingleton<game::TimeOfDay>::Instance(g.Device(1));
    ASSERT_TRUE(masterTime && clientTime);
    masterTime->SetNormalizedTime(0.75f);
    g.room.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(clientTime->NormalizedTime(), 0.75f);
    // The normalized time covers a day from 0 to 1, so 0.75 times 24 is hour 18. In the table
    // below, 0.25 gives 6 and 0.875 gives 21.
    EXPECT_EQ(clientTime->CurrentHour(), 18);

    // What the master's stream may carry, sent by hand (its own sending stopped).
    g.room[0].net.Settings().sendRate = 0;
    g.room.Settle();
    struct Case {
        const char* name;
        net::ValueArray values;
        float time;
        int hour;
        bool abandoned;
    };
    // The order of the rows matters. 1.25 wraps to 0.25, and the three abandoned streams after it
    // must leave 0.25 and hour 6 untouched. The last row shows that a valid value still gets
    // through after them.
    const Case cases[] = {
        {"past one wraps", {net::Value(1.25f)}, 0.25f, 6, false},
        {"a text", {net::Value("dawn")}, 0.25f, 6, true},
        {"not finite", {net::Value(std::numeric_limits<float>::quiet_NaN())}, 0.25f, 6, true},
        {"nothing", {}, 0.25f, 6, true},
        {"evening", {net::Value(0.875f)}, 0.875f, 21, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.room[1].log.Clear();
        g.room[0].net.Client().SendStream(GameController::kSceneViewId, c.values);
        g.room.Settle();
        EXPECT_FLOAT_EQ(clientTime->NormalizedTime(), c.time);
        EXPECT_EQ(clientTime->CurrentHour(), c.hour);
        EXPECT_EQ(g.room[1].log.Count("Stream of view 1 abandoned") > 0, c.abandoned);
    }
}

// ---- scene-wide lookups

namespace {

class Gadget : public Component {};
// The expected error text below contains this type's name, so renaming it means changing that text
// too.
struct SurfaceTable {
    int id = 0;
};

} // namespace

TEST(MonoSingleton, FindsTheScenesFirstOneKeepsItAndLooksAgainOnceItIsGone) {
    testkit::TestDevice device;
    App& app = device.app;
    EXPECT_EQ(game::MonoSingleton<Gadget>::Instance(app), nullptr);
    EXPECT_EQ(device.scene().FindFirstComponent<Gadget>(), nullptr); // and it made none

    Gadget& first = device.scene().CreateObject("A").AddComponent<Gadget>();
    EXPECT_EQ(game::MonoSingleton<Gadget>::Instance(app), &first);
    Gadget& second = device.scene().CreateObject("B").AddComponent<Gadget>();
    EXPECT_EQ(game::MonoSingleton<Gadget>::Instance(app), &first); // kept

    app.Destroy(first.GetObject());
    // The object is gone once the frame has run. The next lookup must notice this and search the
    // scene again instead of returning the pointer it kept.
    device.Frame();
    EXPECT_EQ(game::MonoSingleton<Gadget>::Instance(app), &second);

    // Each device keeps its own.
    testkit::TestDevice other("other");
    EXPECT_EQ(game::MonoSingleton<Gadget>::Instance(other.app), nullptr);
    EXPECT_EQ(game::MonoSingleton<Gadget>::Instance(app), &second);
}

TEST(ScriptableSingleton, KeepsTheFirstRegisteredAssetAndReportsAMissingType) {
    testkit::TestDevice device;
    App& app = device.app;
    // A missing asset yields null and an error in the log, not an exception.
    EXPECT_EQ(game::ScriptableSingleton<SurfaceTable>::Instance(app), nullptr);
    EXPECT_TRUE(device.log.Contains(LogLevel::Error,
                                    "[ScriptableSingleton] - No object of type 'SurfaceTable' was found in the project!"));

    auto first = std::make_shared<SurfaceTable>(SurfaceTable{1});
    game::ScriptableAssets::Of(app).Add(first);
    // A second asset of the same type does not replace the first, so the lookups below still
    // return the one with id 1.
    game::ScriptableAssets::Of(app).Add(std::make_shared<SurfaceTable>(SurfaceTable{2}));
    EXPECT_EQ(game::ScriptableSingleton<SurfaceTable>::Instance(app), first);
    EXPECT_EQ(game::ScriptableSingleton<SurfaceTable>::Instance(app), first);

    // Another device has none of this one's assets.
    testkit::TestDevice other("other");
    EXPECT_EQ(game::ScriptableSingleton<SurfaceTable>::Instance(other.app), nullptr);
    // Counts the very first lookup alone: the later ones on this device succeeded, and the other
    // device's miss did not go to this log.
    EXPECT_EQ(device.log.Count("No object of type"), 1);
}
