// The crosshair: which one is shown, its spread with the movement, its colour on bodies, and the
// hover prompts of what it rests on.
#include "HudFixture.h"
#include "game/core/SleepingBag.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemPickup.h"
#include "game/stations/Anvil.h"
#include "game/stations/LootObject.h"
#include "game/stations/SmeltingStation.h"
#include "game/world/objects/Door.h"
#include "game/world/objects/Lamp.h"

#include <gtest/gtest.h>

namespace ew::game::testing {
namespace {

// Drives the crosshair manager through the player hub and reads back what it draws: activities set
// the spread, EquippedItem picks the crosshair, AimRaycast its colour and RaycastData the hover
// prompts. The base fixture builds the screen and a bare hub, and the constructor here hands that
// hub to the display before a test body runs. Spread and colour are read after device frames,
// while the choice of crosshair, its hiding and the prompts are mostly checked straight after a
// hub value changes. HoverTest adds the things a player can point at and checks which prompt
// replaces the crosshair, or stands beside it.
class CrosshairTest : public HudTest {
public:
    CrosshairTest() { HandOver(); }

    void Settle() { device.Frame(100); } // 2 s: the spread eases in well within that
    // Reads the default crosshair's bars whatever is in hand, so it tells the visible spread only
    // while no item has a crosshair of its own.
    float Spread() { return bars().m_Distance; }
};

TEST_F(CrosshairTest, TheSpreadFollowsTheMovement) {
    // The activities are started in the order listed, so a row with two of them also fixes which
    // one wins: a jump started before walking still ends at 36, not 54.
    struct Case {
        const char* state;
        std::vector<Activity*> active;
        float spread;
    };
    const Case cases[] = {
        {"standing", {}, 32.f},
        {"walking", {&hub->Walk}, 36.f},
        {"running", {&hub->Run}, 48.f},
        {"jumping", {&hub->Jump}, 54.f},
        {"crouching", {&hub->Crouch}, 24.f},
        {"crouching beats walking", {&hub->Walk, &hub->Crouch}, 24.f},
        {"walking beats a jump", {&hub->Jump, &hub->Walk}, 36.f},
    };
    for (const Case& c : cases) {
        for (Activity* a : c.active) a->ForceStart();
        // The spread still stands where the last row left it, so it has to ease in before the
        // exact check. At a fifth of the gap per frame, 100 frames leave practically nothing of
        // even the widest change, from 54 to 24.
        Settle();
        EXPECT_NEAR(Spread(), c.spread, 0.01f) << c.state;
        // The bars are moved outwards by the spread: at 32 the left one sits at x = -32 and the
        // upper one at y = +32.
        EXPECT_NEAR(bars().m_Left->GetObject().GetComponent<RectNode>()->AnchoredPosition().x, -c.spread, 0.01f) << c.state;
        EXPECT_NEAR(bars().m_Up->GetObject().GetComponent<RectNode>()->AnchoredPosition().y, c.spread, 0.01f) << c.state;
        // Left running, an activity would carry over into the next row and change its expected
        // spread.
        for (Activity* a : c.active) a->ForceStop();
    }
}

TEST_F(CrosshairTest, StartingToRunSpreadsSmoothlyAndCrouchingNarrows) {
    Settle();
    ASSERT_NEAR(Spread(), 32.f, 0.01f);
    hub->Run.ForceStart();
    device.Frame();
    // One frame of 0.02 s covers a fifth of the way.
    EXPECT_NEAR(Spread(), 32.f + 16.f * 0.2f, 0.01f);
    float last = Spread();
    // With the first frame above these make 31 frames, after which about 16 * 0.8^31 = 0.016 of
    // the way is left. The spread is thus still rising and still short of 48; a much longer loop
    // would run out of float precision and fail the strict comparisons.
    for (int i = 0; i < 30; ++i) {
        device.Frame();
        EXPECT_GT(Spread(), last);
        EXPECT_LT(Spread(), 48.f);
        last = Spread();
    }
    Settle();
    EXPECT_NEAR(Spread(), 48.f, 0.01f);

    hub->Run.ForceStop();
    // Both changes fall between two frames, so the spread heads from 48 straight for 24 and the
    // next frame has to land between the two, without a jump to either.
    hub->Crouch.ForceStart();
    device.Frame();
    EXPECT_LT(Spread(), 48.f);
    EXPECT_GT(Spread(), 24.f);
    Settle();
    EXPECT_NEAR(Spread(), 24.f, 0.01f);
}

TEST_F(CrosshairTest, TurnsRedOnABodyAndBackOffIt) {
    SceneObject& body = Body();
    SceneObject& wall = device.scene().CreateObject("Wall");
    wall.AddComponent<BoxCollider>();
    const CrosshairData& normal = crosshair().m_DefaultCrosshair;
    // Reads the bar anew at each call, because the colour follows the aim only once a frame has
    // run.
    auto colour = [&] { return bars().m_Right->GetColor(); };

    AimAt(&body);
    device.Frame();
    EXPECT_EQ(colour(), normal.m_OnEntityColor);
    AimAt(&wall);
    device.Frame();
    EXPECT_EQ(colour(), normal.m_NormalColor) << "a collider without a hit box is no body";
    AimAt(nullptr);
    device.Frame();
    EXPECT_EQ(colour(), normal.m_NormalColor);

    // A simple crosshair colours its image the same way.
    hub->EquippedItem.Set(Item("Wooden Bow"));
    // The aim was cleared above, so the body is aimed at again, now with the bow's crosshair
    // current. The colour is compared with the bow's own entry, not with that of the default
    // crosshair.
    AimAt(&body);
    device.Frame();
    EXPECT_EQ(crosshair().CurrentCrosshair()->m_Image->GetColor(), crosshair().CurrentCrosshair()->m_OnEntityColor);
}

TEST_F(CrosshairTest, TheItemInHandChoosesTheCrosshair) {
    EXPECT_EQ(crosshair().CurrentCrosshair(), &crosshair().m_DefaultCrosshair) << "empty hands";
    EXPECT_TRUE(BarsShown());

    hub->EquippedItem.Set(Item("Wooden Bow"));
    // Kept so that the bow's image can still be checked after another crosshair has become
    // current. No frame is run in this test: the switch has to happen within Set itself.
    const CrosshairData* bow = crosshair().CurrentCrosshair();
    ASSERT_NE(bow, &crosshair().m_DefaultCrosshair);
    EXPECT_EQ(bow->m_ItemName, "Wooden Bow");
    EXPECT_TRUE(bow->m_Image->Enabled());
    EXPECT_FALSE(BarsShown()) << "the default one goes when another is current";

    // Only the case of one letter differs, which is enough to fall back to the default crosshair
    // and to switch the bow's image off.
    hub->EquippedItem.Set(Item("Wooden bow"));
    EXPECT_EQ(crosshair().CurrentCrosshair(), &crosshair().m_DefaultCrosshair) << "names match exactly";
    EXPECT_FALSE(bow->m_Image->Enabled());
    EXPECT_TRUE(BarsShown());

    hub->EquippedItem.Set(Item("Hunting Bow"));
    // An empty hand is a null item and has to lead back to the default crosshair just as an
    // unknown name does.
    hub->EquippedItem.Set(nullptr);
    EXPECT_EQ(crosshair().CurrentCrosshair(), &crosshair().m_DefaultCrosshair);
    EXPECT_TRUE(BarsShown());
}

TEST_F(CrosshairTest, NoCrosshairWhileTheInventoryIsOpen) {
    OpenInventory();
    EXPECT_FALSE(CrosshairShown());
    // Equipping and the end of aiming would each show a crosshair in normal play, so both are
    // tried while the inventory is open.
    hub->EquippedItem.Set(Item("Wooden Bow"));
    EXPECT_FALSE(CrosshairShown()) << "equipping with the inventory open shows nothing";
    hub->Aim.ForceStart();
    hub->Aim.ForceStop();
    EXPECT_FALSE(CrosshairShown()) << "nor does the end of aiming";
    inventory->SetState.Try(ET::InventoryState::Closed);
    // CrosshairShown looks at whichever crosshair is current, so this also covers the item
    // equipped while the inventory was open.
    EXPECT_TRUE(CrosshairShown());
}

TEST_F(CrosshairTest, AimingHidesTheCrosshairsThatAskForIt) {
    hub->Aim.ForceStart();
    EXPECT_FALSE(BarsShown());
    hub->Aim.ForceStop();
    EXPECT_TRUE(BarsShown());

    // Hiding while aiming is a setting of the single crosshair: the default one goes, this one
    // stays.
    hub->EquippedItem.Set(Item("Stone Spear"));
    hub->Aim.ForceStart();
    EXPECT_TRUE(CrosshairShown()) << "the spear's dot stays while aiming";
    hub->Aim.ForceStop();
    EXPECT_TRUE(CrosshairShown());
}

// ---- hover prompts

class HoverTest : public CrosshairTest {
public:
    // The collider is needed because PointAt copies the object's collider into the hit.
    SceneObject& Bag() {
        SceneObject& bag = device.scene().CreateObject("Sleeping Bag");
        bag.AddComponent<BoxCollider>();
        bag.AddComponent<SleepingBag>();
        return bag;
    }
    SceneObject& Pickup(const std::string& item, int count) {
        SceneObject& o = Plain("Pickup");
        auto& pickup = o.AddComponent<ItemPickup>();
        // A count of zero leaves ItemToAdd unset, which is how a test gets an emptied pickup.
        if (count > 0) pickup.ItemToAdd = std::make_shared<SavableItem>(db->GetItemByName(item), count);
        return o;
    }
    Door& NewDoor() {
        SceneObject& o = Plain("Door");
        return o.AddComponent<Door>();
    }
    Lamp& NewLamp() {
        SceneObject& o = Plain("Lamp");
        auto& lamp = o.AddComponent<Lamp>();
        lamp.m_Mode = Lamp::Mode::Manual;
        // The light sits on the lamp's own object and is wired before a test calls InteractRPC.
        lamp.m_Light = Ref<Light>(o.AddComponent<Light>());
        return lamp;
    }
    SceneObject& Plain(const char* name) {
        SceneObject& o = device.scene().CreateObject(name);
        o.AddComponent<BoxCollider>();
        return o;
    }
};

TEST_F(HoverTest, AStationOrABoxShowsTheOpenPromptInsteadOfTheCrosshair) {
    SceneObject& box = Plain("Storage Box");
    box.AddComponent<LootObject>();
    SceneObject& fire = Plain("Campfire");
    fire.AddComponent<SmeltingStation>();
    SceneObject& anvil = Plain("Anvil");
    anvil.AddComponent<Anvil>();
    for (SceneObject* station : {&box, &fire, &anvil}) {
        PointAt(station);
        EXPECT_TRUE(OpenShown()) << station->Name();
        EXPECT_FALSE(GrabShown()) << station->Name();
        EXPECT_FALSE(CrosshairShown()) << station->Name();
        // Resting on something plain between two stations proves that the prompt goes and the
        // crosshair returns, so no station passes on what the one before it left shown.
        PointAt(&Plain("Ground"));
        EXPECT_FALSE(OpenShown());
        EXPECT_TRUE(CrosshairShown());
    }
    PointAt(&box);
    // The crosshair is not pointed anew after this, so the prompt has to go because of the
    // inventory and not because of a new raycast.
    OpenInventory(); // the box's screen opens
    EXPECT_FALSE(OpenShown()) << "the open inventory takes the prompt away at once";
}

TEST_F(HoverTest, APickupShowsTheNameOfWhatItHoldsAndHowMany) {
    struct Case {
        const char* item;
        int count;
        const char* text;
    };
    // The count is added only above one: five stones read "Stone x 5", a single axe just "Axe".
    for (const Case& c : {Case{"Stone", 5, "Stone x 5"}, Case{"Stick", 2, "Stick x 2"}, Case{"Axe", 1, "Axe"}}) {
        PointAt(&Pickup(c.item, c.count));
        EXPECT_TRUE(GrabShown()) << c.text;
        EXPECT_EQ(GrabText(), c.text);
        EXPECT_FALSE(OpenShown());
        EXPECT_FALSE(CrosshairShown()) << c.text;
    }
    // Emptied (taken on another device, not yet gone here): nothing to say, still no crosshair.
    PointAt(&Pickup("Stone", 0));
    EXPECT_FALSE(GrabShown());
    EXPECT_FALSE(CrosshairShown());
}

TEST_F(HoverTest, ADoorOffersToOpenOrToClose) {
    Door& door = NewDoor();
    PointAt(&door.GetObject());
    EXPECT_EQ(GrabText(), "Open the door");
    EXPECT_TRUE(GrabShown());
    EXPECT_FALSE(CrosshairShown());
    door.InteractRPC(false); // it turns open
    ASSERT_TRUE(door.Open());
    // Pointed at again so that the prompt is made from the door's new state.
    PointAt(&door.GetObject());
    EXPECT_EQ(GrabText(), "Close the door");
}

TEST_F(HoverTest, ALampOffersTheOtherStateAndKeepsTheCrosshair) {
    Lamp& lamp = NewLamp();
    // After true the prompt offers OFF and after false it offers ON: the text names what using the
    // lamp would do, not how it is now.
    lamp.InteractRPC(true);
    PointAt(&lamp.GetObject());
    EXPECT_TRUE(GrabShown());
    EXPECT_EQ(GrabText(), "Turn <color=red>OFF</color>");
    EXPECT_TRUE(CrosshairShown());
    lamp.InteractRPC(false);
    PointAt(&lamp.GetObject());
    EXPECT_EQ(GrabText(), "Turn <color=yellow>ON</color>");
    EXPECT_TRUE(CrosshairShown());
}

TEST_F(HoverTest, ASleepingBagTellsWhetherItIsTimeToSleep) {
    SceneObject& bag = Bag();
    struct Case {
        float hour;
        const char* text;
    };
    // The hours lie on both sides of midnight, so night has to be a range that wraps round: 23 and
    // 3 allow sleep, 7 and 12 do not.
    for (const Case& c : {Case{23.f, "Sleep..."}, Case{3.f, "Sleep..."}, Case{12.f, "You can only sleep at night time!"},
                          Case{7.f, "You can only sleep at night time!"}}) {
        // Sets the clock as a fraction of the day, 3 h being 0.125, and runs a frame, so the hour
        // is in place before the bag is pointed at.
        SetHour(c.hour);
        PointAt(&bag);
        EXPECT_TRUE(GrabShown()) << c.hour;
        EXPECT_EQ(GrabText(), c.text) << c.hour;
        EXPECT_FALSE(OpenShown()) << "a bag opens no screen";
        EXPECT_FALSE(CrosshairShown()) << "the prompt stands in for the crosshair";
    }
    PointAt(nullptr);
    EXPECT_FALSE(GrabShown());
    EXPECT_TRUE(CrosshairShown());
}

TEST_F(HoverTest, NothingToUseLeavesTheCrosshairAlone) {
    PointAt(&Plain("Rock"));
    EXPECT_FALSE(GrabShown());
    EXPECT_FALSE(OpenShown());
    EXPECT_TRUE(CrosshairShown());

    // A switched-off bag is not interactable: the record says so and nothing is prompted.
    SceneObject& bag = Bag();
    bag.GetComponent<SleepingBag>()->SetEnabled(false);
    PointAt(&bag);
    EXPECT_FALSE(GrabShown());
    EXPECT_TRUE(CrosshairShown());
}

TEST_F(HoverTest, WhileAimingTheCrosshairStaysHiddenOverEmptyGround) {
    hub->Aim.ForceStart();
    // A new raycast result over plain ground normally brings the crosshair back; while aiming it
    // must not.
    PointAt(&Plain("Rock"));
    EXPECT_FALSE(CrosshairShown());
    hub->Aim.ForceStop();
    PointAt(&Plain("Rock"));
    EXPECT_TRUE(CrosshairShown());
}

TEST_F(HoverTest, TheInventoryOpenHidesEveryPrompt) {
    SceneObject& bag = Bag();
    PointAt(&bag);
    ASSERT_TRUE(GrabShown());
    OpenInventory();
    // Pointed at a second time because opening hides what is shown, but a raycast result that
    // comes in later must not bring a prompt back either.
    PointAt(&bag);
    EXPECT_FALSE(GrabShown());
    EXPECT_FALSE(OpenShown());
    EXPECT_FALSE(CrosshairShown());
}

} // namespace
} // namespace ew::game::testing
