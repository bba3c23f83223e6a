#include "engine/audio/AudioSource.h"
#include "game/core/AudioUtils.h"
#include "game/core/GameStatics.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/CharacterEquipment.h"
#include "game/items/Hotbar.h"
#include "game/player/PlayerStats.h"
#include "items/ScreenFixture.h"

#include <string>
#include <vector>

namespace ew::game::testing {
namespace {

// ids: Stone 0 | Axe 1 | Bow 2 | Spear 3 | Pistol 4 | Cap 5 (Headgear, defense 5) |
// Shirt 6, Vest 7 (Torso, defense 3 and 4, hide the underwear)
std::shared_ptr<ItemDatabase> HotbarDatabase() {
    std::vector<ItemDatabase::CategoryDraft> categories;
    // Opens a new category only when the name differs from the last one, so items of one category
    // must be added one after another. The order of the calls also gives the ids listed above.
    auto add = [&](const char* category, ItemData item) {
        if (categories.empty() || categories.back().name != category) categories.push_back({category, {}});
        categories.back().items.push_back(std::move(item));
    };
    add("Resources", ScreenItem("Stone", 10, "Stone"));
    add("Tools", ScreenItem("Axe", 1, "Axe", {FloatDurability(100)}));
    add("Bow", ScreenItem("Bow", 1, "Bow"));
    add("Throwable", ScreenItem("Spear", 1, "Spear"));
    add("Gun", ScreenItem("Pistol", 1, "Pistol"));
    add("Headgear", ScreenItem("Cap", 1, "Cap", {IP::Value::Make("Defense", IP::Int{5, 5})}));
    auto hidesUnderwear = IP::Value::Make("Disable Underwear", true);
    add("Torso", ScreenItem("Shirt", 1, "Shirt", {IP::Value::Make("Defense", IP::Int{3, 3}), hidesUnderwear}));
    add("Torso", ScreenItem("Vest", 1, "Vest", {IP::Value::Make("Defense", IP::Int{4, 4}), hidesUnderwear}));
    return std::make_shared<ItemDatabase>(std::move(categories));
}

// The inventory screen with a local player whose hands take whatever the hotbar asks for, as
// the first-person manager's would, and remember every request.
class HotbarTest : public ScreenTest {
public:
    HotbarTest() : ScreenTest(HotbarDatabase()) {
        SceneObject& player = device.scene().CreateObject("Player");
        hub = &player.AddComponent<PlayerEventHandler>();
        stats = &player.AddComponent<PlayerStats>();
        // Stands in for the hands and never refuses. EquippedItem has to be set here, since the
        // tests and DestroyEquippedItem depend on what the hands hold.
        hub->ChangeEquippedItem.SetTryer(Tryer<std::shared_ptr<SavableItem>&, bool&>(
            *hub, [this](std::shared_ptr<SavableItem>& item, bool& instantly) {
                requests.push_back({item, instantly});
                hub->EquippedItem.Set(item);
                return true;
            }));
        aimButton = &device.scene().CreateObject("Aim Button");
        hotbar = screen.hotbar;
        hotbar->m_AimButtons = {Ref<SceneObject>(aimButton)};
        // Lets aiming start with any item, even empty hands, so a test can begin to aim whenever
        // it likes.
        hub->Aim.AddStartTryer(Tryer<>::Unowned([] { return true; }));
        device.Frame();
        // The screen gets the hub first; the two calls after it are passed no player and have to
        // find it for themselves.
        screen.gui->SetPlayer(hub);
        stats->SetPlayer();
        hotbar->SetPlayer();
        // Connecting the player selects the first slot and may already ask the hands for
        // something; tests start from an empty list.
        requests.clear();
    }

    // A null item asks for empty hands. The shared pointer keeps an item comparable after it has
    // left its slot.
    struct Request {
        std::shared_ptr<SavableItem> item;
        bool instantly;
    };

    // The value is read once per frame, so each call counts as one more scroll even when the
    // number is the same.
    void Scroll(float value) {
        hub->ScrollValue.Set(value);
        device.Frame();
    }

    PlayerEventHandler* hub = nullptr;
    PlayerStats* stats = nullptr;
    Hotbar* hotbar = nullptr;
    SceneObject* aimButton = nullptr;
    std::vector<Request> requests;
};

TEST_F(HotbarTest, SelectingClampsToTheSlotsAndAsksForTheSlotsItemOrEmptyHands) {
    ASSERT_EQ(hotbar->HotbarSlots().size(), 6u);
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), 0); // the first slot once the player is set
    const auto axe = Put("Hotbar", 5, "Axe");
    requests.clear();
    struct Case {
        int asked, selected;
    };
    // 9 and -1 lie outside the six slots and are pulled to 5 and 0. Only slot 5 holds the axe, so
    // the other choices must ask for empty hands.
    for (const Case c : {Case{9, 5}, Case{-1, 0}, Case{5, 5}, Case{2, 2}}) {
        SCOPED_TRACE(c.asked);
        hotbar->TrySelectSlot(c.asked);
        EXPECT_EQ(hotbar->GetSelectedItemIndex(), c.selected);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().item, c.selected == 5 ? axe : nullptr);
        EXPECT_FALSE(requests.back().instantly);
        // The frame sits on the selected slot, at its size.
        Image* frame = hotbar->Frame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->GetObject().ActiveSelf());
        // The frame is moved under the selected slot's object, so its parent tells where it sits.
        EXPECT_EQ(frame->GetObject().Parent(), &SlotOf("Hotbar", c.selected).GetObject());
        EXPECT_EQ(EnsureRectNode(frame->GetObject()).Size(), EnsureRectNode(SlotOf("Hotbar", c.selected).GetObject()).Size());
    }
}

TEST_F(HotbarTest, ScrollingStepsOnceTheThresholdIsReachedAndWrapsAround) {
    // Small scrolls add up: 0.1 and 0.2 stay below the threshold, and the third call reaches it.
    Scroll(0.1f);
    Scroll(0.1f);
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), 0);
    Scroll(0.1f); // 0.3: one step up
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), 1);

    // From the last slot upward comes the first; downward from the first comes the last.
    for (int i = 0; i < 4; ++i) Scroll(0.3f);
    // Four steps up from slot 1 end on slot 5, the last one.
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), 5);
    Scroll(0.3f);
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), 0);
    Scroll(-0.3f);
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), 5);

    // A step counts from the last slot scrolled to, not from one chosen otherwise.
    hotbar->TrySelectSlot(2);
    Scroll(0.3f);
    // The last slot scrolled to was 5, so a step up wraps to 0; counting from the chosen slot 2
    // would have given 3.
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), 0);

    // Nothing scrolls while the inventory is open.
    OpenInventory();
    Scroll(0.3f);
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), 0);
}

TEST_F(HotbarTest, ADigitKeySelectsItsSlotAndATapSelectsTheTappedSlot) {
    driver.TypeText("4");
    // A digit is fed both as text and as a key press. Digits count from 1 and slots from 0, so 4
    // selects index 3.
    driver.PressKey(Key::Alpha4);
    device.Frame(2);
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), 3);

    hub->SelectBuildable.ForceStart(); // choosing a building piece takes the digits
    driver.TypeText("2");
    driver.PressKey(Key::Alpha2);
    device.Frame(2);
    // Without the block the 2 would have selected index 1.
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), 3);
    hub->SelectBuildable.ForceStop();

    driver.Tap(At("Hotbar", 1));
    device.Frame(2);
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), 1);
    // Pressed on one slot and let go over another: no tap.
    driver.Press(At("Hotbar", 4));
    device.Frame();
    driver.Release(At("Hotbar", 0));
    device.Frame(2);
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), 1);
}

TEST_F(HotbarTest, TheHandsFollowTheSelectedSlotsContent) {
    hotbar->TrySelectSlot(1);
    // Drops the request made by the selection itself, so that the next one can only come from the
    // axe arriving in the slot.
    requests.clear();
    const auto axe = Put("Hotbar", 1, "Axe");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().item, axe);
    EXPECT_EQ(hub->EquippedItem.Get(), axe);
    // Another slot's change is no business of the hands.
    requests.clear();
    Put("Hotbar", 3, "Stone", 4);
    EXPECT_TRUE(requests.empty());
}

TEST_F(HotbarTest, AUsedUpItemLeavesTheHotbarAndTheHandsEmptyAtOnce) {
    // Slot 0 has been selected since the player was connected, so the axe goes straight to the
    // hands.
    const auto axe = Put("Hotbar", 0, "Axe");
    ASSERT_EQ(hub->EquippedItem.Get(), axe);
    requests.clear();
    EXPECT_TRUE(hub->DestroyEquippedItem.Try());
    ASSERT_FALSE(requests.empty());
    // The very first request is checked, not the last: the hands must be emptied at once, without
    // a normal change of item before it.
    EXPECT_EQ(requests.front().item, nullptr);
    EXPECT_TRUE(requests.front().instantly);
    EXPECT_FALSE(HolderOf("Hotbar", 0).HasItem());
    EXPECT_EQ(hub->EquippedItem.Get(), nullptr);
    // With empty hands there is nothing to use up.
    EXPECT_FALSE(hub->DestroyEquippedItem.Try());
}

TEST_F(HotbarTest, TheAimButtonShowsOnlyForRangedItemsAndEveryChangeStopsAiming) {
    EXPECT_FALSE(aimButton->ActiveSelf()); // empty hands
    struct Case {
        const char* item;
        bool aimed;
    };
    for (const Case c : {Case{"Bow", true}, Case{"Axe", false}, Case{"Spear", true}, Case{"Stone", false},
                         Case{"Pistol", true}}) {
        SCOPED_TRACE(c.item);
        // Aiming is started afresh before every change, so it can only have been stopped by the
        // new item, ranged or not.
        ASSERT_TRUE(hub->Aim.TryStart());
        Put("Hotbar", 0, c.item);
        EXPECT_EQ(aimButton->ActiveSelf(), c.aimed);
        EXPECT_FALSE(hub->Aim.Active());
    }
}

TEST_F(HotbarTest, WornPiecesSumTheirDefenseAndTakingOneOffLowersIt) {
    Put("Headgear", 0, "Cap");
    EXPECT_EQ(hub->Defense.Get(), 5);
    Put("Torso", 0, "Shirt");
    EXPECT_EQ(hub->Defense.Get(), 8);
    // Takes off the cap's 5 of the 8 and leaves the shirt's 3.
    HolderOf("Headgear", 0).SetItem(nullptr);
    EXPECT_EQ(hub->Defense.Get(), 3);
    // Putting a piece on sounds; taking it off is silent.
    int equips = 0;
    // Counts every sound started so far whose clip name begins with UI/Equip. Two pieces were put
    // on and one taken off, so a sound on removal would make it 3.
    for (const auto& start : device.audio.Starts())
        if (start.clip.rfind("UI/Equip", 0) == 0) ++equips;
    EXPECT_EQ(equips, 2);
}

TEST_F(HotbarTest, TheInventoryOpensAndClosesWithItsSoundsThroughTheGameSoundPlayer) {
    SceneObject& audio = device.scene().CreateObject("Audio");
    audio.AddComponent<AudioSource>();
    // The game's sound player has to be registered here before the inventory opens, since the
    // screen's sounds are played through it.
    GameStatics::Of(device.app).Audio = Ref<AudioUtils>(audio.AddComponent<AudioUtils>());
    device.Frame();
    const std::string open = screen.gui->m_InventoryOpenClip->Name();
    const std::string close = screen.gui->m_InventoryCloseClip->Name();

    inventory->InventoryAction();
    device.Frame();
    ASSERT_EQ(device.audio.StartCount(open), 1);
    EXPECT_FLOAT_EQ(device.audio.Starts(open)[0].params.volume, 0.6f);
    EXPECT_FALSE(device.audio.Starts(open)[0].params.spatial);
    // From one open screen to another is no opening.
    inventory->SetState.Try(ET::InventoryState::Loot);
    device.Frame();
    EXPECT_EQ(device.audio.StartCount(open), 1);
    EXPECT_EQ(device.audio.StartCount(close), 0);
    // The same action closes the screen, also from the loot state it was switched to.
    inventory->InventoryAction();
    device.Frame();
    EXPECT_EQ(device.audio.StartCount(close), 1);
    EXPECT_EQ(device.audio.StartCount(open), 1);
}

} // namespace
} // namespace ew::game::testing
