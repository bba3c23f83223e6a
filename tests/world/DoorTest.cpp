// Doors every player of the room sees alike: used on one device, open or shut on all, and on
// those that come later.
#include "content/world/WorldObjects.h"
#include "engine/core/Core.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "game/core/PlayerEventHandler.h"
#include "game/world/objects/Door.h"
#include "testkit/net/TestRoom.h"

#include <gtest/gtest.h>

namespace ew::game::testing {
namespace {

using ew::testkit::TestRoom;

constexpr const char* kDoorTemplate = "Placement/Test Door";
constexpr int kDoorScene = 5;
constexpr int kEmptyScene = 6;
constexpr std::int32_t kSceneDoorViewId = 40;

void BuildDoorPiece(SceneObject& root) {
    root.AddComponent<net::NetworkView>();
    content::BuildDoorLeaf(root);
}

class DoorTest : public ::testing::Test {
public:
    DoorTest() : room(3) {
        room.RegisterTemplate(kDoorTemplate, BuildDoorPiece);
        room.RegisterScene(kEmptyScene, "Empty", [](Scene&) {});
        room.RegisterScene(kDoorScene, "Doors", [](Scene& scene) {
            SceneObject& wall = scene.CreateObject("Scene Door");
            wall.AddComponent<net::NetworkView>().SetSceneViewId(kSceneDoorViewId);
            content::BuildDoorLeaf(wall);
        });
        for (std::size_t i = 0; i < room.Size(); ++i) {
            room[i].app.Scenes().LoadSceneNow(kEmptyScene);
            hubs.push_back(&room[i].app.Scenes().PersistentScene().CreateObject("Player").AddComponent<PlayerEventHandler>());
        }
        room.ConnectAll();
        room[0].net.CreateRoom("Doors", {});
        room.Settle();
        room[1].net.JoinRoom("Doors");
        room.Settle();
    }

    void LateJoin() {
        room[2].net.JoinRoom("Doors");
        room.Settle();
    }
    Door* PlacedDoor(std::size_t i) {
        for (Door* door : room[i].app.Scenes().ActiveScene().FindComponents<Door>())
            if (door->GetComponentInParent<net::NetworkView>()->IsNetworkInstantiated()) return door;
        return nullptr;
    }
    Door* SceneDoor(std::size_t i) {
        net::NetworkView* view = room[i].net.FindView(kSceneDoorViewId);
        return view ? view->GetObject().GetComponentInChildren<Door>() : nullptr;
    }
    // Enough for a door to finish turning and for the next use to be allowed.
    void Wait() { room.StepSeconds(1.5f); }
    // How far the leaf has turned from shut, in degrees.
    static float Opening(const Door& door) { return Angle(door.GetTransform().LocalRotation(), IdentityRotation()); }

    TestRoom room;
    std::vector<PlayerEventHandler*> hubs;
};

TEST_F(DoorTest, EveryDeviceAndALateJoinerSeeTheDoorAsItsOwnerLeftIt) {
    for (int uses : {0, 1, 2, 3}) {
        SCOPED_TRACE(std::to_string(uses) + " uses");
        SceneObject* piece = room[0].net.Instantiate(kDoorTemplate, Vector3(0.f), IdentityRotation());
        ASSERT_NE(piece, nullptr);
        room.Settle();
        ASSERT_TRUE(PlacedDoor(1));
        // The owner and the other player take turns.
        for (int u = 0; u < uses; ++u) {
            PlacedDoor(u % 2)->OnInteract(*hubs[u % 2]);
            Wait();
        }
        const bool open = uses % 2 == 1;
        LateJoin();
        Wait();
        for (std::size_t i = 0; i < room.Size(); ++i) {
            SCOPED_TRACE("device " + std::to_string(i));
            Door* door = PlacedDoor(i);
            ASSERT_TRUE(door);
            EXPECT_EQ(door->Open(), open);
            EXPECT_NEAR(Opening(*door), open ? 90.f : 0.f, 1.f);
            EXPECT_TRUE(door->m_Collider->Enabled());
        }
        room[0].net.Destroy(*piece);
        room[2].net.LeaveRoom();
        room.Settle();
    }
}

TEST_F(DoorTest, TheDoorTurnsWithItsColliderOffAndIgnoresAUseWithinASecond) {
    room[0].net.Instantiate(kDoorTemplate, Vector3(0.f), IdentityRotation());
    room.Settle();
    // The copy's answer from the owner turns it to the owner's state, which counts as a use.
    Wait();
    Door& door = *PlacedDoor(1);
    door.OnInteract(*hubs[1]);
    EXPECT_TRUE(door.Open());
    EXPECT_FALSE(door.m_Collider->Enabled()) << "nobody stands in a turning door";
    room.StepSeconds(0.5f);
    door.OnInteract(*hubs[1]);
    EXPECT_TRUE(door.Open()) << "a second use within the threshold is ignored";
    room.StepSeconds(1.f);
    EXPECT_TRUE(door.m_Collider->Enabled());
    EXPECT_NEAR(Opening(door), 90.f, 1.f);
    EXPECT_TRUE(PlacedDoor(0)->Open());
    door.OnInteract(*hubs[1]);
    Wait();
    EXPECT_FALSE(door.Open());
    EXPECT_FALSE(PlacedDoor(0)->Open());
    EXPECT_NEAR(Opening(*PlacedDoor(0)), 0.f, 1.f);
}

TEST_F(DoorTest, TheScenesOwnDoorAsksForItsStateWhenItStarts) {
    for (std::size_t i = 0; i < 2; ++i) room[i].app.Scenes().LoadSceneNow(kDoorScene);
    room.Step();
    SceneDoor(1)->OnInteract(*hubs[1]);
    Wait();
    ASSERT_TRUE(SceneDoor(0)->Open());
    // In the room first, then on the map: the door never hears of an instantiation.
    LateJoin();
    room[2].app.Scenes().LoadSceneNow(kDoorScene);
    Wait();
    ASSERT_TRUE(SceneDoor(2));
    EXPECT_TRUE(SceneDoor(2)->Open());
    EXPECT_NEAR(Opening(*SceneDoor(2)), 90.f, 1.f);
}

} // namespace
} // namespace ew::game::testing
