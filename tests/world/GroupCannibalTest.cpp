/*
 * Tests the two makers of cannibals: a spawner that adds them over time at tagged points, and a
 * resetter that replaces a whole set at once. Each test builds a room of one or two devices on the
 * small test map, puts the component on one device and steps the room. What a device then holds is
 * counted by object name. The spawner's own cannibals exist on one device only, so the removal
 * test adds networked ones to show who may take away what. The panel test drives the spawner
 * through its drawn controls.
 */
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiDriver.h"
#include "game/world/groups/CannibalResetter.h"
#include "game/world/groups/CannibalSpawner.h"
#include "world/GroupFixture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <memory>
#include <string>
#include <vector>

namespace ew::groupfixture {
namespace {

using game::CannibalResetter;
using game::CannibalSpawner;

constexpr const char* kCannibalPath = "Animals/Cannibal";

// The test map with the cannibal template (a dummy creature named "Cannibal") and two points
// tagged for the spawner.
struct CannibalRoom : GroupRoom {
    // The base constructor has already entered the map, so there is an active scene to put the
    // points in, and the list of points is filled before this body runs. Each device gets the same
    // points, ahead of any spawner that will look for them.
    explicit CannibalRoom(int devices) : GroupRoom(devices) {
        room.RegisterTemplate(kCannibalPath, BuildDummy);
        for (std::size_t i = 0; i < room.Size(); ++i)
            for (const Vector3& at : points) {
                SceneObject& point = Device(i).Scenes().ActiveScene().CreateObject("Cannibal Point");
                point.SetTag(CannibalSpawner::kSpawnPointTag);
                point.GetTransform().SetPosition(at);
            }
    }
    // Puts a spawner on one device only. The panel is off, so just the test that asks for it has
    // GUI commands to read.
    CannibalSpawner& AddSpawner(std::size_t i) {
        SceneObject& o = Device(i).Scenes().ActiveScene().CreateObject("Cannibal Spawner");
        auto& spawner = o.AddComponent<CannibalSpawner>();
        spawner.m_Prefabs = {kCannibalPath};
        spawner.m_ShowGUI = false;
        return spawner;
    }
    std::vector<game::AIEventHandler*> Named(std::size_t i, const std::string& name) {
        std::vector<game::AIEventHandler*> out;
        for (game::AIEventHandler* c : Creatures(i))
            if (c->GetObject().Name() == name && !c->GetObject().IsDestroyRequested()) out.push_back(c);
        return out;
    }
    std::vector<Vector3> points{{30.f, 0.f, 30.f}, {-30.f, 0.f, 30.f}};
};

TEST(CannibalSpawner, SpawnsLocalCopiesAtTheTaggedPointsUpToItsMaximum) {
    CannibalRoom r(2);
    CannibalSpawner& spawner = r.AddSpawner(0);
    spawner.m_SpawnInterval = 3.f;
    spawner.m_MaxCount = 2;
    r.room.Step(2);
    EXPECT_EQ(spawner.SpawnPoints().size(), 2u);
    ASSERT_EQ(r.Named(0, "Cannibal").size(), 1u) << "the first at once";
    game::AIEventHandler& first = *r.Named(0, "Cannibal").front();
    EXPECT_FALSE(first.GetComponent<net::NetworkView>()->IsNetworkInstantiated()) << "on this device only";
    const Vector3 at = first.GetTransform().Position();
    // Either point will do, as the test does not rely on which one the spawner picks.
    EXPECT_TRUE(glm::distance(at, r.points[0]) < 1e-3f || glm::distance(at, r.points[1]) < 1e-3f);
    EXPECT_TRUE(r.Named(1, "Cannibal").empty()) << "the other device sees none of them";

    // Just past the 3 second interval, so the second cannibal is due. The ten seconds after it
    // have room for three more, which the maximum of 2 must hold back.
    r.room.StepSeconds(3.1f);
    EXPECT_EQ(r.Named(0, "Cannibal").size(), 2u);
    r.room.StepSeconds(10.f);
    EXPECT_EQ(r.Named(0, "Cannibal").size(), 2u) << "no more than the maximum";
    EXPECT_EQ(spawner.AliveCannibals().size(), 2u);

    // The list shrinks within the Send call itself, with no step between. The replacement still
    // has to wait for the interval.
    spawner.AliveCannibals().front()->Death.Send();
    EXPECT_EQ(spawner.AliveCannibals().size(), 1u);
    r.room.StepSeconds(3.1f);
    EXPECT_EQ(spawner.AliveCannibals().size(), 2u) << "a death makes room for one more";
}

TEST(CannibalSpawner, WaitsForItsHourAndSpawnsNothingWhileSwitchedOff) {
    struct Case { game::SpawnMode mode; bool enabled; bool spawns; const char* why; };
    const Case cases[] = {
        {game::SpawnMode::AtNight, true, false, "night cannibals by day"},
        {game::SpawnMode::AtDaytime, true, true, "day cannibals by day"},
        {game::SpawnMode::AllDay, false, false, "spawning off"},
    };
    // Each case has a room of its own, so a cannibal from one cannot be counted in the next.
    for (const Case& c : cases) {
        CannibalRoom r(1);
        CannibalSpawner& spawner = r.AddSpawner(0);
        spawner.m_SpawnMode = c.mode;
        spawner.m_EnableSpawning = c.enabled;
        r.room.StepSeconds(2.f);
        EXPECT_EQ(r.Named(0, "Cannibal").size(), c.spawns ? 1u : 0u) << c.why;
    }
}

TEST(CannibalSpawner, ThePanelShowsItsRowsAndItsControlsChangeTheSpawner) {
    CannibalRoom r(1);
    CannibalSpawner& spawner = r.AddSpawner(0);
    spawner.m_ShowGUI = true;
    // Spawning starts switched off so that the tap on the toggle below has something to turn on.
    spawner.m_EnableSpawning = false;
    r.room.Step();
    const auto& shown = GetUi(r.Device(0)).Gui().Commands();
    // Stops the test if a row is missing, since the loop below indexes the drawn commands by row.
    ASSERT_EQ(shown.size(), 7u);
    struct Row { GuiCommand::Kind kind; float y; float width; std::string text; };
    const Row rows[] = {
        {GuiCommand::Kind::Label, 64.f, 256.f, "# CANNIBAL SPAWNER"},
        {GuiCommand::Kind::Toggle, 88.f, 128.f, "Enable Spawning"},
        {GuiCommand::Kind::Label, 112.f, 128.f, "Spawn Interval: 30"},
        {GuiCommand::Kind::Slider, 136.f, 128.f, ""},
        {GuiCommand::Kind::Label, 160.f, 128.f, "Max Count: 20"},
        {GuiCommand::Kind::Slider, 184.f, 128.f, ""},
        {GuiCommand::Kind::Button, 208.f, 128.f, "Remove All"},
    };
    // Rows are 24 apart and 20 high, starting at 64: row 3 is at 64 + 3 * 24 = 136. The taps
    // further down rely on these places.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(shown[i].kind, rows[i].kind) << "row " << i;
        EXPECT_FLOAT_EQ(shown[i].rect.x, 8.f) << "row " << i;
        EXPECT_FLOAT_EQ(shown[i].rect.y, rows[i].y) << "row " << i;
        EXPECT_FLOAT_EQ(shown[i].rect.width, rows[i].width) << "row " << i;
        EXPECT_FLOAT_EQ(shown[i].rect.height, 20.f) << "row " << i;
        EXPECT_EQ(shown[i].text, rows[i].text) << "row " << i;
    }

    // Taps land at the middle height of a row, its y plus 10: 146 for the slider at 136, 194 for
    // the one at 184, 98 for the toggle at 88. Along a slider, x is 8 plus a share of its width of
    // 128.
    UiDriver driver(r.Device(0));
    driver.TapGui({8.f + 128.f * 0.5f, 146.f}); // the interval slider's middle: 61.5, cut to 61
    driver.TapGui({8.f + 128.f * 0.25f, 194.f}); // a quarter of the way to 99: 24.75, cut to 24
    driver.TapGui({20.f, 98.f});                  // "Enable Spawning"
    r.room.Step();
    EXPECT_FLOAT_EQ(spawner.m_SpawnInterval, 61.f);
    EXPECT_EQ(spawner.m_MaxCount, 24);
    EXPECT_TRUE(spawner.m_EnableSpawning);
    // Each label is drawn before its slider, so the frame that handles a tap may already have
    // written the old number. One more step draws both labels from the new values.
    r.room.Step();
    EXPECT_EQ(GetUi(r.Device(0)).Gui().Commands()[2].text, "Spawn Interval: 61");
    EXPECT_EQ(GetUi(r.Device(0)).Gui().Commands()[4].text, "Max Count: 24");
}

TEST(CannibalSpawner, RemoveAllTakesNetworkedCannibalsAwayForEverybodyAndLeavesOtherPlayersOnes) {
    CannibalRoom r(2);
    // Device 1 is not the master: it may take away only what it made.
    CannibalSpawner& spawner = r.AddSpawner(1);
    r.room.Step(2);
    ASSERT_EQ(r.Named(1, "Cannibal").size(), 1u) << "one local cannibal";
    SceneObject* mine = r.room[1].net.Instantiate(kCannibalPath, {5.f, 0.f, 5.f}, Quaternion(1.f, 0.f, 0.f, 0.f));
    SceneObject* theirs = r.room[0].net.Instantiate(kCannibalPath, {-5.f, 0.f, 5.f}, Quaternion(1.f, 0.f, 0.f, 0.f));
    SceneObject* boar = r.room[1].net.Instantiate(std::string("Animals/") + kDummy, {0.f, 0.f, 9.f},
                                                  Quaternion(1.f, 0.f, 0.f, 0.f));
    ASSERT_TRUE(mine && theirs && boar);
    const std::int32_t mineId = mine->GetComponent<net::NetworkView>()->ViewId();
    const std::int32_t theirsId = theirs->GetComponent<net::NetworkView>()->ViewId();
    r.room.Settle();
    // Device 1 holds its local cannibal, its networked one and a copy of device 0's. Device 0
    // lacks the local one, so it holds two.
    ASSERT_EQ(r.Named(1, "Cannibal").size(), 3u);
    ASSERT_EQ(r.Named(0, "Cannibal").size(), 2u);

    // Three kinds are sorted in one call: the local cannibal goes here, its own networked one goes
    // on both devices, and the other player's is left and logged. The boar stays because its name
    // differs.
    spawner.RemoveAll();
    r.room.Settle();
    EXPECT_TRUE(spawner.AliveCannibals().empty());
    EXPECT_EQ(r.room[1].net.FindView(mineId), nullptr);
    EXPECT_EQ(r.room[0].net.FindView(mineId), nullptr) << "its own networked cannibal went for everybody";
    ASSERT_EQ(r.Named(1, "Cannibal").size(), 1u) << "the local one went, the other player's stayed";
    EXPECT_NE(r.room[1].net.FindView(theirsId), nullptr);
    EXPECT_NE(r.room[0].net.FindView(theirsId), nullptr) << "and lives on for its owner";
    EXPECT_EQ(r.Named(1, kDummy).size(), 1u) << "not a cannibal";
    EXPECT_EQ(r.room[1].log.Count("[CannibalSpawner] - Left 'Cannibal'"), 1);

    // The master may take every networked one.
    r.AddSpawner(0).RemoveAll();
    r.room.Settle();
    EXPECT_EQ(r.room[0].net.FindView(theirsId), nullptr);
    EXPECT_EQ(r.room[1].net.FindView(theirsId), nullptr);
}

TEST(CannibalResetter, PutsAFreshCannibalAtEachPointAtStartAndWhenOIsPressed) {
    CannibalRoom r(1);
    Scene& scene = r.Device(0).Scenes().ActiveScene();
    SceneObject& container = scene.CreateObject("Cannibals");
    SceneObject& holder = scene.CreateObject("Cannibal Resetter");
    // Kept inactive while it is being set up, because the resetter spawns when it starts. Started
    // earlier, it would find no template, container or points.
    holder.SetActive(false);
    auto& resetter = holder.AddComponent<CannibalResetter>();
    resetter.m_CannibalPrefab = kCannibalPath;
    resetter.m_Container = Ref<SceneObject>(container);
    for (const Vector3& at : r.points) {
        SceneObject& point = scene.CreateObject("Reset Point");
        point.GetTransform().SetPosition(at);
        // A turn of 90 degrees differs from the default, so the check below shows that a cannibal
        // takes its point's rotation as well as its position.
        point.GetTransform().SetRotation(Euler(0.f, 90.f, 0.f));
        resetter.m_SpawnPoints.emplace_back(point);
    }
    holder.SetActive(true);
    r.room.Step();
    ASSERT_EQ(container.Children().size(), 2u);
    // Children are matched to points by index, so the order of spawning is checked too.
    for (std::size_t k = 0; k < 2; ++k) {
        const SceneObject& c = *container.Children()[k];
        EXPECT_LT(glm::distance(c.GetTransform().Position(), r.points[k]), 1e-3f);
        EXPECT_NEAR(c.GetTransform().EulerAngles().y, 90.f, 1e-2f);
    }
    // References are kept instead of plain pointers: they turn empty when their object is
    // destroyed, which is what the last line asks. A plain pointer could not be tested after that.
    std::vector<Ref<SceneObject>> old;
    for (const auto& c : container.Children()) old.emplace_back(*c);

    GetInput(r.Device(0)).TapKey(Key::O);
    r.room.Step(2);
    // Two again, not four: a press replaces the set and does not add to it. The count alone would
    // also pass if nothing had happened, so the old references are checked as well.
    ASSERT_EQ(container.Children().size(), 2u) << "the ones before went";
    for (const Ref<SceneObject>& o : old) EXPECT_FALSE(o) << "destroyed";
}

} // namespace
} // namespace ew::groupfixture
