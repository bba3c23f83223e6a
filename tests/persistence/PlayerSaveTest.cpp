// The player's record: what a device keeps of its player between visits and rooms.
#include "SaveFixture.h"

#include "engine/base/NumberText.h"
#include "game/items/ItemDatabase.h"
#include "game/core/SpawnPoint.h"

namespace ew::persistence_test {
namespace {

using game::PlayerSave;

// What the vitals may drift (regenerate, deplete) in the frame a player comes in.
constexpr float kOneFrame = 0.5f;

// The definition is looked up in device i's own inventory, so that device must already have
// entered a room. The new item lies in no holder until a test sets it into one.
std::shared_ptr<game::SavableItem> MakeItem(SaveRoom& r, std::size_t i, const std::string& name, int count = 1) {
    return std::make_shared<game::SavableItem>(r.Inventory(i).Database()->GetItemByName(name), count);
}

// Whether `p` lies within the spawn space of one of the scene's spawn points.
bool AtSpawnPoint(Scene& scene, const Vector3& p) {
    // One matching point is enough. Which of them the game picked is left open, so a test never
    // depends on a random choice.
    for (game::SpawnPoint* point : scene.FindComponents<game::SpawnPoint>()) {
        const Vector3 d = p - point->GetTransform().Position();
        // Only the horizontal distance counts: an offset of (3, 10, 4) is 5 units away, however
        // high the player stands. The extra 0.01 takes up rounding at the very edge.
        if (std::sqrt(d.x * d.x + d.z * d.z) <= point->SpawnSpace + 0.01f) return true;
    }
    return false;
}

TEST(PlayerSave, AFreshDeviceStartsWithTheStartingItemInHandAtASpawnPoint) {
    SaveRoom r(1);
    ASSERT_TRUE(r.Enter(0, "Fresh"));
    game::Hotbar& bar = r.Hotbar(0);
    const game::ItemHolderList& hotbar = r.Inventory(0).GetHotbarHolders();
    int starting = 0;
    // The whole hotbar is counted, not just slot 0, so a second copy in a later slot would show as
    // 2.
    for (const auto& holder : hotbar)
        if (holder->HasItem() && holder->CurrentItem()->Id() == PlayerSave::kStartingItemId) ++starting;
    // Given by the save alone: the start-up list does not add a second one.
    EXPECT_EQ(starting, 1);
    EXPECT_EQ(bar.GetSelectedItemIndex(), 0);
    ASSERT_TRUE(hotbar[0]->HasItem());
    EXPECT_EQ(hotbar[0]->CurrentItem()->Id(), PlayerSave::kStartingItemId);
    EXPECT_FLOAT_EQ(r.Hub(0).Health.Get(), 100.f);
    // Hunger starts running down in the first frame, so it gets the one-frame tolerance, while the
    // health above is compared as it is.
    EXPECT_NEAR(r.Hub(0).Hunger.Get(), 100.f, kOneFrame);
    EXPECT_TRUE(AtSpawnPoint(r.SceneOf(0), r.Hub(0).GetTransform().Position()));
    EXPECT_FALSE(r.Device(0).Prefs().HasKey(PlayerSave::kHealthKey)); // nothing written before the first interval
}

TEST(PlayerSave, TheRecordGoesWithThePlayerIntoAnotherRoom) {
    SaveRoom r(2);
    ASSERT_TRUE(r.Enter(0, "First"));
    game::InventoryController& inventory = r.Inventory(0);
    // A new player already carries things. Both collections are emptied first, so the exact lists
    // compared after the move hold nothing but what is given here.
    inventory.RemoveItemsFromCollection("Inventory");
    inventory.RemoveItemsFromCollection("Hotbar");
    r.Give(0, "Stone", 7, "Inventory");
    r.Give(0, "Raw Meat", 3, "Inventory");
    r.Give(0, "Torch", 1, "Hotbar");
    r.Give(0, "Wooden Bow", 1, "Hotbar");
    inventory.GetEquipmentHolders()[0]->SetItem(MakeItem(r, 0, "Leather Cap"));
    // Slot 1 is chosen because a fresh player has slot 0 selected; a lost selection would
    // otherwise look like a restored one.
    r.Hotbar(0).TrySelectSlot(1);
    // The first periodic save comes one interval after the hand-over; the vitals are set just
    // before it, so regeneration has no time to fill them up again.
    PlayerSave& save = r.PlayerSaveOf(0);
    // More than four seconds must be left, which shows that the set-up above has not run into a
    // save and that the wait below stops before the first one.
    EXPECT_GT(save.TimeToSave(), 4.f);
    ASSERT_TRUE(r.StepUntil([&] { return save.TimeToSave() < 0.05f; }, 6.f));
    EXPECT_FALSE(r.Device(0).Prefs().HasKey(PlayerSave::kHealthKey));
    game::PlayerEventHandler& hub = r.Hub(0);
    hub.Health.Set(62.f);
    hub.Stamina.Set(40.f);
    hub.Hunger.Set(55.5f);
    hub.Thirst.Set(33.f);
    // The look angles belong to the local player's own component and are set before the save too,
    // so that the same record carries them.
    auto* look = r.Local(0)->mouseLook.Get();
    ASSERT_NE(look, nullptr);
    look->SetLookAngles(Vector2(20.f, 135.f));
    // The health key was absent a moment ago, so its appearance tells that the periodic save has
    // run.
    ASSERT_TRUE(r.StepUntil([&] { return r.Device(0).Prefs().HasKey(PlayerSave::kHealthKey); }, 1.f));
    // Read right after the save, before the player can move on. It must not be zero, because a
    // saved zero position sends the player to a spawn point instead.
    const Vector3 savedAt = save.GetLastPosition();
    EXPECT_NE(savedAt, Vector3(0.f));
    const std::vector<std::pair<std::string, int>> items = r.Contents(inventory.GetInventoryHolders());
    const Preferences& prefs = r.Device(0).Prefs();
    // The values are copied out now, since prefs is a live store that later saves write again. The
    // checks after the move compare with these numbers and not with the ones set, so drift before
    // the save is not counted twice.
    const float saved[] = {prefs.GetFloat(PlayerSave::kHealthKey), prefs.GetFloat(PlayerSave::kStaminaKey),
                           prefs.GetFloat(PlayerSave::kFoodKey), prefs.GetFloat(PlayerSave::kWaterKey)};
    EXPECT_NEAR(saved[0], 62.f, kOneFrame);
    EXPECT_NEAR(saved[1], 40.f, kOneFrame);
    EXPECT_NEAR(saved[2], 55.5f, kOneFrame);
    EXPECT_NEAR(saved[3], 33.f, kOneFrame);

    // Another device hosts the next room; this one joins it.
    ASSERT_TRUE(r.Enter(1, "Second"));
    // The order matters: device 1 has made the room and is its master, so device 0 arrives as a
    // guest. The player's record must load without hosting.
    ASSERT_TRUE(r.MoveTo(0, "Second"));
    ASSERT_FALSE(r.Net(0).IsMasterClient());
    // Everything is fetched through r again from here on, because inventory, save and hub were
    // taken from the scene of the first room.
    EXPECT_EQ(r.Contents(r.Inventory(0).GetInventoryHolders()), items);
    EXPECT_EQ(r.Contents(r.Inventory(0).GetHotbarHolders()),
              (std::vector<std::pair<std::string, int>>{{"Torch", 1}, {"Wooden Bow", 1}}));
    EXPECT_EQ(r.Contents(r.Inventory(0).GetEquipmentHolders()),
              (std::vector<std::pair<std::string, int>>{{"Leather Cap", 1}}));
    EXPECT_EQ(r.Hotbar(0).GetSelectedItemIndex(), 1);
    EXPECT_NEAR(r.Hub(0).Health.Get(), saved[0], kOneFrame);
    EXPECT_NEAR(r.Hub(0).Stamina.Get(), saved[1], kOneFrame);
    EXPECT_NEAR(r.Hub(0).Hunger.Get(), saved[2], kOneFrame);
    EXPECT_NEAR(r.Hub(0).Thirst.Get(), saved[3], kOneFrame);
    const Vector3 now = r.Hub(0).GetTransform().Position();
    EXPECT_NEAR(now.x, savedAt.x, 0.01f);
    EXPECT_NEAR(now.z, savedAt.z, 0.01f);
    // Height may differ by half a unit, x and z only by a hundredth.
    EXPECT_NEAR(now.y, savedAt.y, 0.5f);
    const Vector2 angles = r.Local(0)->mouseLook->LookAngles();
    EXPECT_FLOAT_EQ(angles.x, 20.f);
    EXPECT_FLOAT_EQ(angles.y, 135.f);
}

TEST(PlayerSave, ARecordSavedDeadLoadsLikeNone) {
    SaveRoom r(1);
    App& app = r.Device(0);
    // Each value here would leave a trace if it were used: five of item 1 (Stone), a place far
    // from zero, and food at 12 instead of 100. The health of 0 alone has to rule them all out.
    app.Prefs().SetString(PlayerSave::kItemKey, "1,|5,|-1,|");
    app.Prefs().SetString(PlayerSave::kPositionKey, "300/20/300");
    app.Prefs().SetFloat(PlayerSave::kHealthKey, 0.f);
    app.Prefs().SetFloat(PlayerSave::kFoodKey, 12.f);
    ASSERT_TRUE(r.Enter(0, "Dead"));
    EXPECT_EQ(r.Inventory(0).GetItemCount("Stone"), 0);
    EXPECT_EQ(r.Inventory(0).GetHotbarHolders()[0]->CurrentItem()->Id(), PlayerSave::kStartingItemId);
    // The vitals keep what the player object starts with.
    EXPECT_NEAR(r.Hub(0).Hunger.Get(), 100.f, kOneFrame);
}

// A record of a living player: the position text is the case's, the hotbar slot -1.
struct PositionCase {
    const char* pos;
    bool atSpawnPoint;
    // What the save reports as its last position. In the spawn point cases it stays zero, which is
    // how it says that it has no place to offer.
    Vector3 expected;
};

TEST(PlayerSave, TheSavedPositionDecidesWhereThePlayerComesIn) {
    // Fewer than three parts give no position, and an all-zero one counts as none. A part that
    // does not read becomes 0, so "310/abc/305" is (310, 0, 305), and a fourth part is ignored.
    const PositionCase cases[] = {
        {"", true, Vector3(0.f)},
        {"12/30", true, Vector3(0.f)},
        {"0/0/0", true, Vector3(0.f)},
        {"310/abc/305", false, Vector3(310.f, 0.f, 305.f)},
        {"310.5/40.25/305/9", false, Vector3(310.5f, 40.25f, 305.f)},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.pos);
        // A new room for each case, so no case finds what the one before it saved.
        SaveRoom r(1);
        App& app = r.Device(0);
        app.Prefs().SetString(PlayerSave::kPositionKey, c.pos);
        // Without a health above zero the record would count as dead and the position would not be
        // looked at.
        app.Prefs().SetFloat(PlayerSave::kHealthKey, 80.f);
        app.Prefs().SetInt(PlayerSave::kSelectedKey, -1);
        ASSERT_TRUE(r.Enter(0, "Pose"));
        EXPECT_EQ(r.PlayerSaveOf(0).GetLastPosition(), c.expected);
        const Vector3 at = r.Hub(0).GetTransform().Position();
        if (c.atSpawnPoint) {
            EXPECT_TRUE(AtSpawnPoint(r.SceneOf(0), at));
        } else {
            EXPECT_NEAR(at.x, c.expected.x, 0.01f);
            EXPECT_NEAR(at.z, c.expected.z, 0.01f);
        }
        EXPECT_EQ(r.Hotbar(0).GetSelectedItemIndex(), 0); // -1 is clamped into the slots
    }
}

TEST(PlayerSave, PlacingAPieceRewritesTheHotbarAloneAndRespawnsMoveTheListener) {
    SaveRoom r(1);
    ASSERT_TRUE(r.Enter(0, "Build"));
    Preferences& prefs = r.Device(0).Prefs();
    // These are markers, not real records. They are set after the player has come in, so nothing
    // tries to load them, and any write replaces them visibly.
    prefs.SetString(PlayerSave::kItemKey, "untouched");
    prefs.SetString(PlayerSave::kHotbarKey, "old");
    // The builder approves real placements; here every one goes through.
    game::PlayerEventHandler& first = r.Hub(0);
    first.PlaceObject.SetTryer({});
    ASSERT_TRUE(first.PlaceObject.Try());
    const std::string written = prefs.GetString(PlayerSave::kHotbarKey);
    EXPECT_EQ(written, r.Inventory(0).GetHotbarDataText());
    // The item marker is still there and no health key exists, so this was the hotbar's own write
    // and not a full save that happened to fall in between.
    EXPECT_EQ(prefs.GetString(PlayerSave::kItemKey), "untouched");
    EXPECT_FALSE(prefs.HasKey(PlayerSave::kHealthKey));

    // After a respawn only the new player's placements write (the old body goes at the frame's end).
    r.SceneOf(0).FindFirstComponent<game::GameController>()->Respawn();
    game::PlayerEventHandler& second = r.Hub(0);
    // Both players exist until the frame ends, so their addresses differ and first can still be
    // used below.
    ASSERT_NE(&second, &first);
    prefs.SetString(PlayerSave::kHotbarKey, "old");
    ASSERT_TRUE(first.PlaceObject.Try());
    EXPECT_EQ(prefs.GetString(PlayerSave::kHotbarKey), "old");
    // This step ends the frame and the old body with it; first must not be touched afterwards.
    r.room.Step();
    // The open tryer was set on the first player only, so the new one needs its own.
    second.PlaceObject.SetTryer({});
    ASSERT_TRUE(second.PlaceObject.Try());
    EXPECT_EQ(prefs.GetString(PlayerSave::kHotbarKey), r.Inventory(0).GetHotbarDataText());
}

TEST(PlayerSave, SavedVitalsOutsideTheirRangeAreBroughtBackIntoIt) {
    SaveRoom r(1);
    App& app = r.Device(0);
    // One value above the range, one below it and one inside: 5000 becomes 100, -20 becomes 0, and
    // 50 stays.
    app.Prefs().SetFloat(PlayerSave::kHealthKey, 5000.f);
    app.Prefs().SetFloat(PlayerSave::kStaminaKey, -20.f);
    app.Prefs().SetFloat(PlayerSave::kFoodKey, 50.f);
    ASSERT_TRUE(r.Enter(0, "Edited"));
    EXPECT_FLOAT_EQ(r.Hub(0).Health.Get(), 100.f);
    EXPECT_NEAR(r.Hub(0).Stamina.Get(), 0.f, kOneFrame);
    EXPECT_NEAR(r.Hub(0).Hunger.Get(), 50.f, kOneFrame);
    EXPECT_EQ(r.room[0].log.Count("The saved \"HEALTH\" 5000 is outside 0..100; 100 is used"), 1);
}

} // namespace
} // namespace ew::persistence_test
