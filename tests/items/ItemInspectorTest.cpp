// The item panel of the inventory: tapping an item shows it; consuming feeds the vitals at most
// once every three seconds; dismantling gives back part of the recipe; dropping throws the item,
// out of the hands first.
#include "ScreenFixture.h"
#include "content/screens/ItemInspectorScreen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Window.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/DroppedItemTarget.h"
#include "game/items/ItemInspector.h"
#include "testkit/net/TestRoom.h"

namespace ew::game::testing {
namespace {

std::shared_ptr<IP::Value> Flag(const char* name) { return IP::Value::Make(name, true); }

// Builds a craftable item whose recipe has one material, so what dismantling returns can be traced
// to a single amount.
ItemData Dismantlable(std::string name, std::string material, int amount) {
    ItemData item = ScreenItem(std::move(name), 1, "Plank Shield", {FloatDurability(10), Flag("Can Dismantle")});
    item.m_IsCraftable = true;
    item.m_Recipe = Recipe{2, {{std::move(material), amount}}};
    return item;
}

// ids: Plank 0, Rope 1 | Plank Shield 2, Rope Charm 3, Pistol 4 | Berries 5, Bandage 6 | Campfire 7
std::shared_ptr<ItemDatabase> PanelDatabase() {
    std::vector<ItemDatabase::CategoryDraft> categories;
    categories.push_back({"Resources", {}});
    categories.back().items.push_back(ScreenItem("Plank", 20, "Plank"));
    categories.back().items.push_back(ScreenItem("Rope", 20, "Rope"));
    categories.push_back({"Tools", {}});
    categories.back().items.push_back(Dismantlable("Plank Shield", "Plank", 5));
    // The first entry is the main description and the second the secondary one; {0} gives way to
    // the durability, the first property in the list.
    categories.back().items.back().m_Descriptions = {"Stops a blow.", "Durability: {0}"};
    categories.back().items.push_back(Dismantlable("Rope Charm", "Rope", 1));
    categories.back().items.push_back(
        ScreenItem("Pistol", 1, "Pistol", {IP::Value::Make("Magazine", IP::IntRange{3, 0, 7})}));
    // The display name differs from the item name, so a panel that showed the wrong one would be
    // caught; the icon still goes by Pistol.
    categories.back().items.back().m_DisplayName = "Old Pistol";
    categories.push_back({"Food", {}});
    // The upper bounds are excluded, so these ranges can yield just one value: hunger 5 and thirst
    // 2.
    categories.back().items.push_back(ScreenItem(
        "Berries", 10, "Berries",
        {Flag("Can Consume"), IP::Value::Make("Hunger Change", IP::RandomInt{5, 6}),
         IP::Value::Make("Thirst Change", IP::RandomInt{2, 3}), IP::Value::MakeSound("Consume Sound", "Sounds/Eat")}));
    categories.back().items.push_back(
        ScreenItem("Bandage", 5, "Bandage", {Flag("Can Consume"), IP::Value::Make("Health Change", IP::RandomInt{10, 11})}));
    categories.push_back({"Placeable", {}});
    categories.back().items.push_back(ScreenItem("Campfire", 1, "Campfire", {}, true));
    return std::make_shared<ItemDatabase>(std::move(categories));
}

std::string TextOf(const Ref<Text>& text) { return text ? text->GetText() : "<none>"; }
bool Shown(const Ref<Button>& button) { return button && button->GetObject().ActiveSelf(); }

// Drives the panel by taps on a test device. Taps go to a slot or to a button, frames are run so
// that the window can react, and the tests then read the panel, the player's vitals and the
// message list.
class ItemPanelTest : public ScreenTest {
public:
    ItemPanelTest() : ScreenTest(PanelDatabase()) {
        panel = screen.itemInspector;
        SceneObject& body = device.scene().CreateObject("Player");
        player = &body.AddComponent<PlayerEventHandler>();
        // Accepts the health change and records its Delta; this handler does not alter the
        // player's health itself.
        player->ChangeHealth.SetTryer(Tryer<HealthEventData&>(*player, [this](HealthEventData& data) {
            healthChanges.push_back(data.Delta);
            return true;
        }));
        screen.gui->SetPlayer(player);
        OpenInventory();
    }

    void Inspect(const std::string& container, int index) {
        driver.Tap(At(container, index));
        // Opening and closing take some frames, so the window is checked after 12 of them rather
        // than right after the tap.
        device.Frame(12);
    }
    bool PanelOpen() const { return panel->m_Window->IsOpen(); }
    void Press(const char* button) {
        // A failed ASSERT returns from Press alone; the test goes on after the call, so later
        // failures may follow from this one.
        ASSERT_TRUE(driver.Tap(button)) << button;
        device.Frame(3);
    }
    // Adds a half before the cast cuts the fraction, so a quotient of 59.99 runs 60 frames and not
    // 59.
    void Seconds(float seconds) { device.Frame(static_cast<int>(seconds / testkit::TestDevice::kFrame + 0.5f)); }
    std::string LastMessage() {
        SceneObject* list = device.scene().FindObject("MessageList");
        if (!list || list->Children().empty()) return "";
        // The last child is taken as the newest message; a missing list, an empty one or a child
        // without text gives an empty string.
        Text* text = list->Children().back()->GetComponentInChildren<Text>();
        return text ? text->GetText() : "";
    }

    ItemInspector* panel = nullptr;
    PlayerEventHandler* player = nullptr;
    std::vector<float> healthChanges;
};

TEST_F(ItemPanelTest, TappingAnItemShowsWhatItIsAndWhatCanBeDoneWithIt) {
    auto shield = Put("Inventory", 0, "Plank Shield");
    // 4 of 10 gives the text 4 and a bar filled to 0.4. No signal is sent, which is enough because
    // the panel is not open on this item yet.
    shield->GetPropertyValue("Durability")->SetValue(IP::Type::Float, IP::Float{4.f, 10.f}, false);
    Put("Inventory", 1, "Pistol");
    Put("Inventory", 2, "Berries", 3);
    struct Case {
        int slot;
        const char *name, *main, *secondary, *magazine;
        bool consume, dismantle, durability;
    };
    // An empty string means the field must be blank, which also shows that no text is carried over
    // from the item inspected before.
    const Case cases[] = {
        {0, "Plank Shield", "Stops a blow.", "Durability: 4", "", false, true, true},
        {1, "Old Pistol", "", "", "Magazine: 3 / 7", false, false, false},
        {2, "Berries", "", "", "", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inspect("Inventory", c.slot);
        ASSERT_TRUE(PanelOpen());
        EXPECT_EQ(panel->InspectedSlot.Get(), &SlotOf("Inventory", c.slot));
        EXPECT_EQ(TextOf(panel->m_ItemName), c.name);
        EXPECT_EQ(TextOf(panel->m_MainDescription), c.main);
        EXPECT_EQ(TextOf(panel->m_SecondaryDescription), c.secondary);
        EXPECT_EQ(TextOf(panel->m_Magazine), c.magazine);
        EXPECT_EQ(panel->m_Icon->Sprite(), "Icons/" + std::string(c.slot == 1 ? "Pistol" : c.name));
        EXPECT_EQ(Shown(panel->m_ConsumeButton), c.consume);
        EXPECT_EQ(Shown(panel->m_DismantleButton), c.dismantle);
        EXPECT_TRUE(Shown(panel->m_DropButton));
        EXPECT_EQ(panel->m_DurabilityBar->GetObject().ActiveSelf(), c.durability);
        if (c.durability) {
            EXPECT_FLOAT_EQ(panel->m_DurabilityBar->FillAmount(), 0.4f);
        }
    }
    // An empty slot lets the panel go.
    Inspect("Inventory", 5);
    EXPECT_FALSE(PanelOpen());
    EXPECT_FALSE(panel->InspectedSlot);
}

TEST_F(ItemPanelTest, EatingFeedsTheVitalsAtMostOnceEveryThreeSecondsAndTheLastOneClosesThePanel) {
    Seconds(3.1f); // since the game began
    player->Hunger.Set(50.f);
    player->Thirst.Set(50.f);
    Put("Inventory", 3, "Berries", 2);
    Inspect("Inventory", 3);
    Press(content::kConsumeButtonName);
    EXPECT_EQ(Count("Inventory", 3), 1);
    EXPECT_FLOAT_EQ(player->Hunger.Get(), 55.f);
    EXPECT_FLOAT_EQ(player->Thirst.Get(), 52.f);
    EXPECT_TRUE(healthChanges.empty());
    // Its own button kept the panel open.
    EXPECT_TRUE(PanelOpen());

    Seconds(1.f);
    // One second and a few frames after the first meal is below the three-second limit: the stack
    // stays at 1 and hunger at 55.
    Press(content::kConsumeButtonName);
    EXPECT_EQ(Count("Inventory", 3), 1);
    EXPECT_FLOAT_EQ(player->Hunger.Get(), 55.f);

    // Together with the second already waited this makes 3.5 seconds since the first meal; the
    // refused press in between has not started the wait again.
    Seconds(2.5f);
    Press(content::kConsumeButtonName);
    EXPECT_EQ(Count("Inventory", 3), 0);
    EXPECT_FLOAT_EQ(player->Hunger.Get(), 60.f);
    device.Frame(12);
    EXPECT_FALSE(PanelOpen());
    EXPECT_FALSE(panel->InspectedSlot);

    // Healing goes through the hub's health change.
    Seconds(3.1f);
    Put("Inventory", 4, "Bandage", 1);
    Inspect("Inventory", 4);
    Press(content::kConsumeButtonName);
    ASSERT_EQ(healthChanges.size(), 1u);
    EXPECT_FLOAT_EQ(healthChanges[0], 10.f);
    EXPECT_FALSE(SlotOf("Inventory", 4).HasItem());
}

TEST_F(ItemPanelTest, DismantlingGivesBackPartOfTheRecipeByWear) {
    struct Case {
        const char* item;
        float durability;
        const char* material;
        int back;
    };
    // 5 x 0.6 = 3, + 1 | 1.5 goes to the even 2, + 1 | 0.6 goes to 1, + 1 | nothing, + 1
    const Case cases[] = {{"Plank Shield", 10.f, "Plank", 4},
                          {"Plank Shield", 5.f, "Plank", 3},
                          {"Rope Charm", 10.f, "Rope", 2},
                          {"Rope Charm", 0.f, "Rope", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " at " + std::to_string(c.durability));
        // Clears what the previous case gave back; otherwise its 4 planks would be counted with
        // the 3 of the second case.
        inventory->RemoveItemsFromCollection("Inventory");
        auto item = Put("Inventory", 6, c.item);
        // The second field stays 10, so the ratio is durability / 10: at 5, the recipe's 5 planks
        // become 5 x 0.6 x 0.5 = 1.5.
        item->GetPropertyValue("Durability")->SetValue(IP::Type::Float, IP::Float{c.durability, 10.f}, false);
        Inspect("Inventory", 6);
        Press(content::kDismantleButtonName);
        EXPECT_FALSE(SlotOf("Inventory", 6).HasItem());
        EXPECT_EQ(inventory->GetItemCount(c.material), c.back);
        EXPECT_EQ(LastMessage(), "<color=yellow>" + std::string(c.item) + "</color> has been dismantled");
        device.Frame(12);
        EXPECT_FALSE(PanelOpen());
    }
}

// Stands in for the pickup of a thrown item.
class ThrownItem : public Component, public DroppedItemTarget {
public:
    std::shared_ptr<SavableItem> item;
    // Keeps the instance itself, so a test can compare pointers and tell the thrown item from a
    // copy.
    void SetDroppedItem(std::shared_ptr<SavableItem> dropped) override { item = std::move(dropped); }
};

// Drives a drop in a networked room with one client. A tap on the slot opens the panel, the drop
// button asks the hands to let go, the item leaves its slot, and a pickup made from a template
// receives the instance. The set-up comes in order: templates, camera, screen and player first,
// then connecting, entering the room and opening the inventory.
class ItemPanelDropTest : public ::testing::Test {
public:
    ItemPanelDropTest() : room(1), db(PanelDatabase()) {
        // A thrown item appears as the template named after it under Pickups/. Campfire has one
        // too, so the refusal test cannot pass just because nothing could be spawned.
        for (const char* name : {"Pickups/Plank Shield", "Pickups/Campfire"})
            room.RegisterTemplate(name, [](SceneObject& root) {
                root.AddComponent<net::NetworkView>();
                root.AddComponent<ThrownItem>();
            });
        App& app = room[0].app;
        GetUi(app).SetScreenSize({1280.f, 720.f});
        SceneObject& cameraObject = app.Scenes().ActiveScene().CreateObject("Camera");
        cameraObject.SetTag("MainCamera");
        cameraObject.AddComponent<Camera>();
        screen = content::BuildInventoryScreen(app.Scenes().ActiveScene(), db);
        SceneObject& body = app.Scenes().ActiveScene().CreateObject("Player");
        player = &body.AddComponent<PlayerEventHandler>();
        // The hands: they take what they are given and remember how.
        player->ChangeEquippedItem.SetTryer(Tryer<std::shared_ptr<SavableItem>&, bool&>(
            *player, [this](std::shared_ptr<SavableItem>& item, bool& instantly) {
                // Recorded before EquippedItem changes; the last value notes whether the slot
                // still held its item at the moment the hands were asked.
                calls.push_back({item, instantly, SlotOf(0).HasItem()});
                player->EquippedItem.Set(item);
                return true;
            }));
        screen.gui->SetPlayer(player);
        room.ConnectAll();
        room.EnterRoom("Island");
        screen.inventory->InventoryAction();
        room.Step(20);
    }

    struct Call {
        std::shared_ptr<SavableItem> item;
        bool instantly;
        bool slotHeldIt;
    };

    Slot& SlotOf(int i) { return *screen.gui->FindContainer("Hotbar")->Slots().at(i); }
    std::vector<ThrownItem*> Thrown() { return room[0].app.Scenes().ActiveScene().FindComponents<ThrownItem>(); }
    // Puts one instance both in the slot and in the player's hand. It sets EquippedItem directly,
    // so calls stays empty until the panel itself asks the hands.
    std::shared_ptr<SavableItem> HoldFromSlot(const std::string& name) {
        auto item = std::make_shared<SavableItem>(db->GetItemByName(name), 1);
        SlotOf(0).GetItemHolder()->SetItem(item);
        player->EquippedItem.Set(item);
        return item;
    }
    void PressDrop() {
        UiDriver driver(room[0].app);
        driver.Tap(driver.CenterOf(SlotOf(0).GetObject()));
        room.Step(12);
        ASSERT_TRUE(screen.itemInspector->m_Window->IsOpen());
        ASSERT_TRUE(driver.Tap(content::kDropButtonName));
        room.Step(3);
    }

    ew::testkit::TestRoom room;
    std::shared_ptr<ItemDatabase> db;
    content::InventoryScreen screen;
    PlayerEventHandler* player = nullptr;
    std::vector<Call> calls;
};

TEST_F(ItemPanelDropTest, DroppingTheItemInHandEmptiesTheHandsFirstAndThrowsIt) {
    const auto shield = HoldFromSlot("Plank Shield");
    PressDrop();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].item, nullptr);
    EXPECT_TRUE(calls[0].instantly);
    EXPECT_TRUE(calls[0].slotHeldIt); // the hands let go before the item left its slot
    EXPECT_EQ(player->EquippedItem.Get(), nullptr);
    EXPECT_FALSE(SlotOf(0).HasItem());
    auto thrown = Thrown();
    ASSERT_EQ(thrown.size(), 1u);
    // Same pointer: the instance that was in the slot is handed on, and its property values go
    // with it.
    EXPECT_EQ(thrown[0]->item, shield);
    room.Step(12);
    EXPECT_FALSE(screen.itemInspector->m_Window->IsOpen());
}

TEST_F(ItemPanelDropTest, DroppingABuildingPieceInHandIsRefusedAndChangesNothing) {
    const auto campfire = HoldFromSlot("Campfire");
    PressDrop();
    // The refusal comes before the hands are asked, so neither the hand nor the slot needs to be
    // restored.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(player->EquippedItem.Get(), campfire);
    EXPECT_EQ(SlotOf(0).CurrentItem(), campfire);
    EXPECT_TRUE(Thrown().empty());
}

} // namespace
} // namespace ew::game::testing
