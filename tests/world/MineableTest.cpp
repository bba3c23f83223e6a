// Rocks and trees: tools take them apart for loot, and every device of the room, later joiners
// included, sees the same ones gone.
#include "content/scenes/GameContent.h"
#include "content/screens/InventoryScreen.h"
#include "content/world/WorldObjects.h"
#include "engine/core/Core.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/Text.h"
#include "game/frontend/MessageDisplayer.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemPickup.h"
#include "game/items/LootItem.h"
#include "game/items/SavableItem.h"
#include "game/items/StartupItems.h"
#include "game/world/objects/GatherEvents.h"
#include "game/world/objects/MineableStone.h"
#include "game/world/objects/RocksManager.h"
#include "game/world/objects/TreeManager.h"
#include "testkit/net/TestRoom.h"

#include <gtest/gtest.h>

#include <set>

namespace ew::game::testing {
namespace {

using ew::testkit::TestRoom;

constexpr int kMineScene = 5;
constexpr int kMineEmptyScene = 6;
// A hit hands over every purpose of the tool, and one that fits is enough: trees answer to
// CutWood, rocks to BreakRocks.
const std::vector<ToolPurpose> kAxe{ToolPurpose::CutWood};
const std::vector<ToolPurpose> kPickaxe{ToolPurpose::BreakRocks};

// The painted trees: Pine, Oak, Palm, Pine. Oaks have no creator here, so terrain tree 1 has no
// mineable copy and every later index must still find its own tree.
std::vector<TreeInstance> PaintedTrees() {
    // The number after the position is the index into the prototypes the fixture sets: 0 Pine, 1
    // Oak, 2 Palm. Tests name trees by their place in this list, 0 to 3.
    return {{{0.25f, 0.f, 0.25f}, 0, 1.f, 1.f, 0.f},
            {{0.5f, 0.f, 0.5f}, 1, 1.f, 1.f, 0.f},
            {{0.75f, 0.f, 0.25f}, 2, 1.1f, 0.9f, 0.f},
            {{0.25f, 0.f, 0.75f}, 0, 1.f, 1.f, 0.f}};
}

// Three devices, each with a small terrain of its own data (kept across loads, as an asset is),
// the game's rocks, tree manager and templates, and the inventory screen that loot goes to.
class MineableTest : public ::testing::Test {
public:
    // Every device has its own terrain data, so a tree felled on one can only vanish on another
    // through the network.
    MineableTest() : room(3) {
        for (std::size_t i = 0; i < room.Size(); ++i) {
            auto data = std::make_shared<TerrainData>();
            data->SetSize({64.f, 20.f, 64.f});
            data->SetTreePrototypes({{"Pine"}, {"Oak"}, {"Palm"}});
            data->SetTreeInstances(PaintedTrees());
            // Keeping the pointer here lets the data outlive the scene, so that it can be read
            // after the scene has ended.
            terrains.push_back(data);
            content::RegisterWorldObjectTemplates(room[i].app);
        }
        room.RegisterScene(kMineEmptyScene, "Empty", [](Scene&) {});
        room.RegisterScene(kMineScene, "Mine", [this](Scene& scene) {
            const std::size_t device = DeviceOf(scene.GetApp());
            SceneObject& terrain = scene.CreateObject("Terrain");
            terrain.AddComponent<Terrain>().SetData(terrains[device]);
            content::IslandMap map;
            // Rocks 0, 1 and 2 stand at x = 0, 10 and 20, so valid rock indices end at 2.
            for (int r = 0; r < 3; ++r) map.rocks.push_back({Vector3(10.f * r, 0.f, 5.f), 0.f, 1.f});
            content::BuildWorldObjects(scene, map, terrain);
            // Not awake yet: the manager makes its trees once the scene is built.
            auto& creators = terrain.GetComponent<TreeManager>()->m_TreeCreators;
            // Without a creator for prototype 1 the oak gets no mineable copy. Its entry in
            // m_Trees stays, but empty, so that the list keeps step with the painted trees.
            std::erase_if(creators, [](const TreeCreator& c) { return c.m_PrototypeIndex == 1; });
            content::InventoryScreen screen = content::BuildInventoryScreen(scene, content::GameItemDatabase(scene.GetApp()));
            // The starting items are cleared so that item counts begin at 0 and show nothing but
            // loot.
            if (auto* startup = screen.root->GetComponent<StartupItems>()) {
                startup->m_HotbarItems.clear();
                startup->m_InventoryItems.clear();
            }
        });
        room.ConnectAll();
    }

    std::size_t DeviceOf(const App& app) {
        for (std::size_t i = 0; i < room.Size(); ++i)
            if (&room[i].app == &app) return i;
        return 0;
    }
    void Load(std::size_t i, int scene = kMineScene) {
        room[i].app.Scenes().LoadSceneNow(scene);
        // The step lets the managers wake and make their trees; before it, m_Trees can't be relied
        // on.
        room.Step();
    }
    // Devices 0 and 1 play in the room; device 2 comes later.
    void StartRoom() {
        Load(0);
        Load(1);
        room[0].net.CreateRoom("Mine", {});
        room.Settle();
        room[1].net.JoinRoom("Mine");
        room.Settle();
    }
    // The scene is loaded before joining, so that the removals kept by the room find rocks and
    // trees to act on when they arrive.
    void LateJoin() {
        Load(2);
        room[2].net.JoinRoom("Mine");
        room.Settle();
    }

    Scene& SceneOf(std::size_t i) { return room[i].app.Scenes().ActiveScene(); }
    RocksManager& Rocks(std::size_t i) { return *SceneOf(i).FindFirstComponent<RocksManager>(); }
    TreeManager& Trees(std::size_t i) { return *SceneOf(i).FindFirstComponent<TreeManager>(); }
    // Only for a rock that still stands: the entry is followed without a check, and at() throws
    // for an index outside the list.
    MineableStone& Rock(std::size_t i, int index) {
        return *Rocks(i).stones.at(static_cast<std::size_t>(index))->GetComponentInChildren<MineableStone>();
    }
    // A rock counts as fallen either when its entry is empty or when its destruction is asked for
    // but not yet carried out, so the answer is right at once after the last hit.
    bool RockStands(std::size_t i, int index) {
        SceneObject* rock = Rocks(i).stones.at(static_cast<std::size_t>(index)).Get();
        return rock && !rock->IsDestroyRequested();
    }
    // Works as RockStands does. A tree that never had a copy, such as the oak, also gives false.
    bool TreeStands(std::size_t i, int index) {
        MineableObject* tree = Trees(i).m_Trees.at(static_cast<std::size_t>(index)).Get();
        return tree && !tree->GetObject().IsDestroyRequested();
    }
    // Felling a tree sets its painted scale to 0 rather than taking it off the list, so the later
    // indices stay as they are.
    float PaintedWidth(std::size_t i, int index) { return terrains[i]->GetTreeInstance(index).widthScale; }
    int ItemCount(std::size_t i, const std::string& name) {
        return SceneOf(i).FindFirstComponent<InventoryController>()->GetItemCount(name);
    }
    // The list is empty when the scene has no message displayer, so an empty result alone does not
    // prove that one was there.
    std::vector<std::string> MessageLines(std::size_t i) {
        std::vector<std::string> lines;
        if (auto* list = MessageDisplayer::Find(SceneOf(i)))
            for (Text* text : list->GetComponentsInChildren<Text>(true)) lines.push_back(text->GetText());
        return lines;
    }
    // Hits with the tool until the object falls; the number of hits it took.
    static int HitUntilGone(MineableObject& object, const std::vector<ToolPurpose>& tool, float damage) {
        // The cap of 100 ends the loop for a tool that does no harm, and the caller then sees 100.
        // An object already gone gives 0.
        int hits = 0;
        while (!object.IsGone() && hits < 100) {
            object.OnToolHit(tool, damage, 1.f);
            ++hits;
        }
        return hits;
    }

    TestRoom room;
    std::vector<std::shared_ptr<TerrainData>> terrains;
};

TEST_F(MineableTest, OnlyATreeOfTheRightToolTakesDamageAndGivesLoot) {
    Load(0);
    struct Case {
        const char* what;
        std::vector<ToolPurpose> tool;
        bool works;
    };
    const Case cases[] = {
        {"a pickaxe on a tree", kPickaxe, false},
        {"bare hands", {}, false},
        {"an axe", kAxe, true},
        {"a tool for both", {ToolPurpose::BreakRocks, ToolPurpose::CutWood}, true},
    };
    int gathered = 0;
    // The callback is unowned and refers to a local counter, so nothing may be gathered on this
    // device once the test has returned. It is added once and the counter is reset for each case.
    GatherEvents::Of(room[0].app).Gathered.AddListener(Callback<ItemGain>::Unowned([&](const ItemGain&) { ++gathered; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MineableObject& tree = *Trees(0).m_Trees.at(0).Get();
        // All cases hit the same tree, so its health is read anew each time: the axe has already
        // taken 5 when the tool for both comes.
        const float before = tree.Health();
        gathered = 0;
        tree.OnToolHit(c.tool, 10.f, 1.f);
        // Half of the 10 damage gets through, so a fitting tool costs the tree 5 health and a
        // wrong one nothing.
        EXPECT_FLOAT_EQ(tree.Health(), c.works ? before - 5.f : before);
        EXPECT_EQ(gathered, c.works ? 1 : 0);
    }
}

TEST_F(MineableTest, ARockOfHealth100AndResistanceHalfFallsAfterTenHitsOf20EachGivingLoot) {
    StartRoom();
    MineableStone& rock = Rock(0, 1);
    ASSERT_FLOAT_EQ(rock.Health(), 100.f);
    ASSERT_FLOAT_EQ(rock.m_Resistance, 0.5f);
    int gathered = 0;
    GatherEvents::Of(room[0].app).Gathered.AddListener(Callback<ItemGain>::Unowned([&](const ItemGain& g) {
        EXPECT_GT(g.amount, 0);
        ++gathered;
    }));
    // With a resistance of 0.5 a hit of 20 takes 10, so 100 health lasts exactly ten hits, and the
    // last one gives loot too.
    EXPECT_EQ(HitUntilGone(rock, kPickaxe, 20.f), 10);
    EXPECT_EQ(gathered, 10);
    room.Settle();
    EXPECT_FALSE(RockStands(0, 1));
    EXPECT_FALSE(RockStands(1, 1)) << "gone on the other device";
    EXPECT_TRUE(RockStands(1, 0) && RockStands(1, 2)) << "and only that one";
    // Its rubble, for everybody, holds stone to take.
    auto rubble = SceneOf(1).FindComponents<ItemPickup>();
    // Looked up on device 1, though device 0 broke the rock, so the rubble must have come over the
    // network and just once.
    ASSERT_EQ(rubble.size(), 1u);
    EXPECT_EQ(rubble[0]->ItemToAdd->Name(), "Stone");
}

TEST_F(MineableTest, ALateJoinerSeesTheFelledTreeAndTheBrokenRockGone) {
    StartRoom();
    // Terrain tree 2 comes after the oak, which has no mineable copy.
    ASSERT_FALSE(Trees(0).m_Trees.at(1));
    ASSERT_TRUE(TreeStands(0, 2));
    HitUntilGone(*Trees(0).m_Trees.at(2).Get(), kAxe, 15.f);
    // This one is broken by device 1, so the later joiner has to learn of removals from two
    // different players.
    HitUntilGone(Rock(1, 0), kPickaxe, 20.f);
    room.Settle();
    LateJoin();
    for (std::size_t i = 0; i < room.Size(); ++i) {
        SCOPED_TRACE("device " + std::to_string(i));
        EXPECT_FALSE(TreeStands(i, 2));
        EXPECT_EQ(PaintedWidth(i, 2), 0.f) << "the painted tree is gone too";
        EXPECT_EQ(terrains[i]->GetTreeInstance(2).heightScale, 0.f);
        EXPECT_TRUE(TreeStands(i, 0) && TreeStands(i, 3));
        // If the indices had closed up over the missing oak, the removal of tree 2 would have hit
        // another painted tree.
        EXPECT_EQ(PaintedWidth(i, 1), 1.f) << "the oak without a copy still stands";
        EXPECT_FALSE(RockStands(i, 0));
        EXPECT_TRUE(RockStands(i, 1) && RockStands(i, 2));
    }
    // A removal that came before its target was there, or with a wrong index, would show up as
    // dropped.
    EXPECT_EQ(room[2].log.Count("Dropped \"DestroyRPC\""), 0);
}

TEST_F(MineableTest, ForgedIndicesAreDroppedAndARemovalTwiceIsHarmless) {
    StartRoom();
    auto* rocks = Rocks(1).GetComponent<net::NetworkView>();
    auto* trees = Trees(1).GetComponent<net::NetworkView>();
    // There are three rocks, so 0 to 2 are valid: -1 and 3 lie just outside, 1 << 30 far out. Only
    // device 0 is there to receive them.
    for (std::int32_t forged : {-1, 3, 1 << 30}) rocks->RPC("DestroyRPC", net::RpcTargets::Others, forged);
    // There are four trees, the oak's empty place included, so 4 is the first index past the end.
    for (std::int32_t forged : {-7, 4, 99999}) trees->RPC("DestroyRPC", net::RpcTargets::Others, forged);
    // Two players break the same rock and fell the same tree at once.
    for (int twice = 0; twice < 2; ++twice) {
        // Buffered messages are kept for later joiners, unlike the forged ones above. Others
        // leaves out the sender, so the checks below look at devices 0 and 2 and not at device 1.
        rocks->RPC("DestroyRPC", net::RpcTargets::OthersBuffered, std::int32_t{2});
        trees->RPC("DestroyRPC", net::RpcTargets::OthersBuffered, std::int32_t{3});
    }
    room.Settle();
    // Three forged rock indices and three forged tree indices make 6; the repeated valid removals
    // add none.
    EXPECT_EQ(room[0].log.Count("Dropped \"DestroyRPC\" from actor"), 6);
    EXPECT_TRUE(RockStands(0, 0) && RockStands(0, 1));
    EXPECT_FALSE(RockStands(0, 2));
    EXPECT_TRUE(TreeStands(0, 0) && TreeStands(0, 2));
    EXPECT_FALSE(TreeStands(0, 3));
    EXPECT_EQ(PaintedWidth(0, 3), 0.f);
    // The kept removals reach a later joiner twice over; it takes them in its stride.
    LateJoin();
    EXPECT_FALSE(RockStands(2, 2));
    EXPECT_FALSE(TreeStands(2, 3));
    // The forged calls were not kept for device 2, and a second removal of something already gone
    // does not count as dropped.
    EXPECT_EQ(room[2].log.Count("Dropped \"DestroyRPC\""), 0);
}

TEST_F(MineableTest, FelledTreesStandAgainWhenTheSceneEnds) {
    StartRoom();
    HitUntilGone(*Trees(0).m_Trees.at(0).Get(), kAxe, 15.f);
    room.Settle();
    // Both devices must have lost the painted tree first, or the comparison at the end would hold
    // even if nothing were restored.
    ASSERT_EQ(PaintedWidth(0, 0), 0.f);
    ASSERT_EQ(PaintedWidth(1, 0), 0.f);
    for (std::size_t i = 0; i < 2; ++i) Load(i, kMineEmptyScene);
    // Compared with a newly made list, so every field of every tree has to be back, not just the
    // scale of the felled one.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(terrains[i]->TreeInstances(), PaintedTrees()) << "device " << i;
}

TEST_F(MineableTest, EveryHitGathersIntoTheInventoryWithAGatheredLine) {
    Load(0);
    MineableObject& tree = *Trees(0).m_Trees.at(0).Get();
    // The upper bound is left out of the draw, so 2 to 3 gives 2 each time and the exact counts
    // below are certain.
    tree.m_Loot = {LootItem{"Wood", 1.f, 2, 3}};
    tree.m_LootNameColor = Color(1.f, 0.5f, 0.f);
    tree.OnToolHit(kAxe, 1.f, 1.f);
    EXPECT_EQ(ItemCount(0, "Wood"), 2);
    // The colour is written as two hex digits a channel: 0.5 * 255 = 127.5, rounded to 128, is 80.
    EXPECT_EQ(MessageLines(0), std::vector<std::string>{"Gathered <color=#FF8000>Wood</color> x 2"});
    // Quietly, when the object says so.
    tree.m_ShowGatherMessage = false;
    tree.OnToolHit(kAxe, 1.f, 1.f);
    // The second hit still adds its 2; only the message is left out, so the line count stays at 1.
    EXPECT_EQ(ItemCount(0, "Wood"), 4);
    EXPECT_EQ(MessageLines(0).size(), 1u);
}

TEST_F(MineableTest, LootComesInWholeItemsScaledByTheToolAndRoundedUp) {
    Load(0);
    App& app = room[0].app;
    InventoryController& inventory = *SceneOf(0).FindFirstComponent<InventoryController>();
    const LootItem loot{"Stone", 1.f, 2, 5};
    std::set<int> seen;
    // Three amounts can be drawn, so 200 draws are plenty to see each of them.
    for (int draw = 0; draw < 200; ++draw) {
        int added = 0;
        ASSERT_TRUE(loot.AddToInventory(app, added, 1.5f));
        seen.insert(added);
        // Taking the stones out again keeps the inventory from filling up, which would cut later
        // amounts short.
        inventory.RemoveItems("Stone", added);
    }
    // The draw gives 2, 3 or 4, as 5 is left out. Times 1.5 that is 3, 4.5 and 6, and rounding up
    // makes the middle one 5.
    EXPECT_EQ(seen, (std::set<int>{3, 5, 6}));
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int added = -1;
    EXPECT_FALSE((LootItem{"Stone", 1.f, 1, 2}.AddToInventory(app, added, 0.f))) << "a factor of 0 gives nothing";
    EXPECT_EQ(added, 0);
    EXPECT_FALSE((LootItem{"No Such Thing", 1.f, 1, 2}.AddToInventory(app, added, 1.f)));
}

} // namespace
} // namespace ew::game::testing
