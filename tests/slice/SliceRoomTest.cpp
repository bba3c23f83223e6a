// Devices meet on the island through a room: the menu takes them in, the map holds their players.
#include "SliceFixture.h"

#include "content/bot/PlayerTally.h"
#include "content/island/IslandMap.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/core/GameController.h"
#include "game/rooms/MultiplayerConnector.h"
#include "game/player/MouseLook.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace ew::slice {
namespace {

// Measures on the ground plane only: y is dropped, so a difference in height between two positions
// does not count.
float FlatDistance(const Vector3& a, const Vector3& b) { return glm::distance(Vector2(a.x, a.z), Vector2(b.x, b.z)); }

// Walks the observer's active scene instead of asking for one known copy, so a leftover or doubled
// copy shows up as 2. Players without a network view are skipped, as are those the device owns
// itself.
int RemoteCopies(SliceRoom& s, std::size_t observer) {
    int copies = 0;
    for (auto* player : s.Device(observer).Scenes().ActiveScene().FindComponents<game::PlayerManager>(true))
        if (auto* view = player->GetComponent<net::NetworkView>(); view && !view->IsMine()) ++copies;
    return copies;
}

TEST(SliceRoomTest, TwoDevicesEnterTheIslandThroughTheirMenusAndEachHoldsOneCopyOfTheOther) {
    SliceRoom s(2);
    ASSERT_TRUE(s.Enter(0));
    ASSERT_TRUE(s.Enter(1));
    // Device 0 went in before device 1 existed in the room, so its copy can only come later; both
    // directions are awaited.
    ASSERT_TRUE(s.StepUntil([&] { return s.CopyOf(0, 1) && s.CopyOf(1, 0); }));
    // The wait above ends on the first frame with both copies. These further steps give the copies
    // time to take up name and position before they are compared.
    s.room.Step(25);

    for (std::size_t owner : {0u, 1u}) {
        // Works for exactly two devices: owner 0 is seen by 1, owner 1 by 0.
        const std::size_t observer = 1 - owner;
        SCOPED_TRACE("owner device" + std::to_string(owner));
        EXPECT_EQ(s.Device(owner).Scenes().ActiveSceneIndex(), content::kMapSceneIndex);
        EXPECT_EQ(RemoteCopies(s, observer), 1);

        game::PlayerManager* local = s.Local(owner);
        ASSERT_NE(local, nullptr);
        // First person on the owner's device: no body of its own, the look on, the camera on the player.
        EXPECT_FALSE(local->characterModel->ActiveSelf());
        EXPECT_TRUE(local->mouseLook->GetObject().ActiveInHierarchy());
        Camera* camera = game::GameController::WorldCamera(s.Device(owner));
        ASSERT_NE(camera, nullptr);
        // The camera hangs under the player's own root, so it moves with the player without being
        // placed each frame.
        EXPECT_EQ(camera->GetObject().Parent(), local->worldCameraRoot.Get());

        // Third person on the other device, under the owner's nickname.
        game::PlayerManager* copy = s.CopyOf(observer, owner);
        // Fatal on purpose: the lines below dereference the copy.
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->characterModel->ActiveInHierarchy());
        EXPECT_FALSE(copy->mouseLook->GetObject().ActiveInHierarchy());
        ASSERT_NE(copy->nickname.Get(), nullptr);
        EXPECT_EQ(copy->nickname->GetText(), "device" + std::to_string(owner));
        // Nobody wears armour yet: the copy shows the underwear alone, as its armour list says.
        ASSERT_EQ(copy->equipment.size(), copy->equipmentID.size());
        for (std::size_t i = 0; i < copy->equipment.size(); ++i) {
            SCOPED_TRACE("armour model " + std::to_string(i));
            EXPECT_EQ(copy->equipment[i]->ActiveSelf(), copy->equipmentID[i]);
            // True for the last index alone. With four entries, 0 to 2 must be off and 3 on.
            EXPECT_EQ(copy->equipmentID[i], i + 1 == copy->equipment.size());
        }
        EXPECT_LT(FlatDistance(copy->GetTransform().Position(), local->GetTransform().Position()), 0.1f);
    }
}

TEST(SliceRoomTest, WhenTheCreatorLeavesTheOtherIsBackInTheMenuAndStaysOutOfRooms) {
    SliceRoom s(2);
    ASSERT_TRUE(s.Enter(0));
    ASSERT_TRUE(s.Enter(1));
    s.room[0].net.LeaveRoom();
    // Nothing on device 1 is told to leave; it has to notice the closed room over the network,
    // hence a wait and not an immediate check.
    ASSERT_TRUE(s.StepUntil([&] { return s.Device(1).Scenes().ActiveSceneIndex() == content::kMenuSceneIndex; }));
    EXPECT_EQ(s.Device(1).Prefs().GetInt("serveroff"), 1);
    // The request to enter was taken once: the menu does not put the player back into a room.
    s.room.StepSeconds(2.f);
    EXPECT_FALSE(s.room[1].net.InRoom());
    EXPECT_EQ(s.Device(1).Scenes().ActiveSceneIndex(), content::kMenuSceneIndex);
    // Neither device holds the room any more, so the server must have dropped it too.
    EXPECT_EQ(s.room.Server().RoomCount(), 0u);
}

TEST(SliceRoomTest, AFullRoomLeavesThePlayerInTheMenuWithTheReason) {
    SliceRoom s(2);
    // This test creates the room directly instead of through the menu, so the connection has to be
    // up first.
    s.room.ConnectAll();
    net::RoomOptions one;
    // The creator takes the only place, which makes device 1 the one too many.
    one.maxPlayers = 1;
    // The room has to lie in the lobby the game's own connector uses, as device 1 enters through
    // the menu.
    one.lobby = game::MultiplayerConnector::Lobby();
    ASSERT_TRUE(s.room[0].net.CreateRoom(SliceRoom::kRoomName, one));
    s.room.Settle();
    EXPECT_FALSE(s.Enter(1));
    content::RoomEntry* entry = content::FindRoomEntry(s.Device(1));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(s.room[1].net.Failure().find("could not join room 'Slice'"), std::string::npos) << s.room[1].net.Failure();
    EXPECT_FALSE(s.room[1].net.InRoom());
    EXPECT_EQ(s.Device(1).Scenes().ActiveSceneIndex(), content::kMenuSceneIndex);
    // Exactly one line: the refusal is reported once, not again on later frames.
    EXPECT_EQ(s.room[1].log.Count("[RoomEntry] - Room 'Slice' could not be joined"), 1);
}

TEST(SliceRoomTest, ARespawnedPlayerIsANewCopyButTheSamePlayerToTheTally) {
    SliceRoom s(2);
    ASSERT_TRUE(s.Enter(0));
    ASSERT_TRUE(s.Enter(1));
    content::PlayerTally& tally = content::StartPlayerTally(s.Device(0));
    ASSERT_TRUE(s.StepUntil([&] { return s.CopyOf(0, 1) != nullptr; }));
    tally.Look();
    EXPECT_EQ(tally.OthersSeen(), 1);
    // A Ref turns false when its object is destroyed, which a plain pointer could not show.
    const Ref<game::PlayerManager> before(s.CopyOf(0, 1));

    auto* controller = s.Device(1).Scenes().ActiveScene().FindFirstComponent<game::GameController>();
    ASSERT_NE(controller, nullptr);
    controller->Respawn();
    // Both halves matter. The old copy alone would satisfy the second at once, and its
    // disappearance alone would not prove that the new one has arrived.
    ASSERT_TRUE(s.StepUntil([&] { return !before && s.CopyOf(0, 1) != nullptr; }));
    tally.Look();
    EXPECT_EQ(RemoteCopies(s, 0), 1);
    // A tally that counted copies instead of players would stand at 2 here.
    EXPECT_EQ(tally.OthersSeen(), 1);
}

TEST(SliceMapTest, TheMapSceneKnowsItsSpawnPointsAndGivesTheLookASensitivityOnlyWhenNoneIsSet) {
    struct Case {
        std::optional<float> saved;
        float expected;
    };
    // The saved 0 is the telling case: it counts as set and must stay 0, so the default of 1 may
    // depend only on the key being absent, not on its value.
    for (const Case& c : {Case{std::nullopt, 1.f}, Case{0.25f, 0.25f}, Case{0.f, 0.f}}) {
        // A new room for each case, so that no sensitivity written by the one before is still
        // there.
        SliceRoom s(1);
        // Has to be written before entering, since the map scene fills in the default when it
        // finds none.
        if (c.saved) s.Device(0).Prefs().SetFloat("sensitivity", *c.saved);
        ASSERT_TRUE(s.Enter(0));
        EXPECT_FLOAT_EQ(s.Device(0).Prefs().GetFloat("sensitivity"), c.expected);
        EXPECT_EQ(game::GameController::SpawnPoints(s.Device(0)).size(), content::GenerateIsland().spawnPoints.size());
    }
}

} // namespace
} // namespace ew::slice
