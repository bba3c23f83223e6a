/*
 * Drives the inventory controller on a test screen and checks its state, the windows and buttons
 * that follow that state, and the items left in the holders. Input arrives as button taps, direct
 * calls on the controller, or events sent on a player hub that was handed to it. A loot station
 * joins in through an opener that hooks onto one of the controller's attempts and lets go of the
 * station when the inventory closes. The last tests leave out the database or the containers and
 * check the refusals and log lines that result.
 */
#include "ItemFixtures.h"
#include "ScreenFixture.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/StationWindowOpener.h"
#include "game/items/Window.h"

namespace ew::game {

// A station for the window shape: holders and a record of being saved.
class LootObject : public Component {
public:
    ItemHolderList holders;
    // Raised only by TestLootOpener when it lets go of the station, so a test can tell closing a
    // station from closing the inventory alone.
    int saves = 0;
};

namespace testing {
namespace {

// Supplies what the base opener asks for: the attempt that opens the station, the state that goes
// with it, and its holders. Tracking the current station stays in the base class.
class TestLootOpener : public StationWindowOpener<LootObject> {
protected:
    Attempt<Ref<LootObject>>& OpeningAttempt(InventoryController& inventory) const override {
        return inventory.OpenLootContainer;
    }
    ET::InventoryState WindowState() const override { return ET::InventoryState::Loot; }
    ItemHolderList HoldersOf(LootObject& box) const override { return box.holders; }
    void OnStationClosed(LootObject& box) override { ++box.saves; }
};

class InventoryControllerTest : public ScreenTest {
public:
    game::Window& WindowNamed(const std::string& name) { return *driver.Find<game::Window>(name); }
    // Walks inactive buttons too and reads the button's own active flag, so a hidden button is
    // found and gives false. A name that no button has gives false as well, so false alone does
    // not prove that the button exists.
    bool Shown(const std::string& name) {
        SceneObject* o = device.scene().FindObject("GameUI");
        for (auto* b : o->GetComponentsInChildren<Button>(true))
            if (b->GetObject().Name() == name) return b->GetObject().ActiveSelf();
        return false;
    }
    // Creates a separate player object on each call and hands its hub to the inventory. Without
    // SetPlayerListeners the hits and deaths sent on the hub would not reach the controller.
    PlayerEventHandler& SpawnPlayer() {
        SceneObject& o = device.scene().CreateObject("Player");
        auto& hub = o.AddComponent<PlayerEventHandler>();
        inventory->SetPlayerListeners(hub);
        return hub;
    }
};

TEST_F(InventoryControllerTest, InventoryButtonTogglesTheStateAndTheWindowsFollow) {
    game::Window& own = WindowNamed("InventoryWindow");
    game::Window& loot = WindowNamed("LootWindow");
    SceneObject* controls = device.scene().FindObject("ControlButtons");
    EXPECT_FALSE(own.IsOpen()); // windows start closed
    EXPECT_FALSE(loot.IsOpen());
    EXPECT_TRUE(inventory->IsClosed());
    EXPECT_FALSE(Shown("CloseButton"));

    std::vector<ET::InventoryState> seen;
    // The callback is given no value and reads the state itself, so the recorded list also shows
    // that the new state is already stored when listeners run.
    inventory->State.AddChangeListener(Callback<>(*inventory, [&] { seen.push_back(inventory->State.Get()); }));
    inventory->InventoryAction();
    EXPECT_EQ(inventory->State.Get(), ET::InventoryState::Normal);
    EXPECT_TRUE(own.IsOpen());
    EXPECT_FALSE(loot.IsOpen()); // only for its own state
    EXPECT_TRUE(Shown("CloseButton"));
    EXPECT_TRUE(Shown("CraftButton"));
    EXPECT_FALSE(controls->ActiveSelf());
    device.Frame(20);
    EXPECT_EQ(own.GetState(), ew::Window::State::Open);

    inventory->InventoryAction();
    EXPECT_TRUE(inventory->IsClosed());
    EXPECT_FALSE(own.IsOpen());
    EXPECT_FALSE(Shown("CloseButton"));
    EXPECT_FALSE(Shown("CraftButton"));
    EXPECT_TRUE(controls->ActiveSelf());
    EXPECT_EQ(seen, (std::vector<ET::InventoryState>{ET::InventoryState::Normal, ET::InventoryState::Closed}));

    // The close button closes; the loot state opens the loot window and the "opened" ones too.
    inventory->SetState.Try(ET::InventoryState::Loot);
    EXPECT_TRUE(loot.IsOpen());
    EXPECT_TRUE(own.IsOpen());
    device.Frame(20);
    ASSERT_TRUE(driver.Tap("CloseButton"));
    EXPECT_TRUE(inventory->IsClosed());
    EXPECT_FALSE(loot.IsOpen());
    EXPECT_EQ(driver.Find<Button>("CloseButton"), nullptr); // hidden again

    // Going from one open state to another by code adds one more close action each time, until
    // the next close.
    inventory->SetState.Try(ET::InventoryState::Normal);
    inventory->SetState.Try(ET::InventoryState::Loot);
    // Taken from the screen's own field, so the listener count can still be read once the button
    // is hidden. Normal adds one listener and Loot a second, which makes 2; closing drops both.
    Button* close = screen.inventory->closeButton.Get();
    EXPECT_EQ(close->onClick.ListenerCount(), 2);
    inventory->SetState.Try(ET::InventoryState::Closed);
    EXPECT_EQ(close->onClick.ListenerCount(), 0);
}

TEST_F(InventoryControllerTest, ChangingStateClearsTheSelection) {
    OpenInventory();
    Put("Inventory", 0, "Stone", 2);
    driver.Tap(At("Inventory", 0));
    EXPECT_EQ(ui.Events().SelectedObject(), &SlotOf("Inventory", 0).GetObject());
    inventory->InventoryAction();
    EXPECT_EQ(ui.Events().SelectedObject(), nullptr);
}

TEST_F(InventoryControllerTest, AddingCountingAndRemovingByCollection) {
    int added = 0;
    // Stones stack to ten here: 30 fill slots 0 to 2 and slot 3 stays empty.
    EXPECT_TRUE(inventory->AddItemToCollection("Stone", 30, "Hotbar", added));
    EXPECT_EQ(added, 30);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Count("Hotbar", i), 10);
    EXPECT_FALSE(HolderOf("Hotbar", 3).HasItem());

    EXPECT_TRUE(inventory->AddItemToCollection(db->GetItemByName("Stick")->m_Id, 25, "Inventory", added));
    EXPECT_EQ(inventory->GetItemCount("Stick"), 25);
    // In this overload the arguments are item id, amount and slot; id 0 is Stone in this database.
    EXPECT_TRUE(inventory->AddItemToCollection(0, 4, 7, "Inventory", added));
    EXPECT_EQ(Count("Inventory", 7), 4);
    EXPECT_EQ(inventory->GetItemCount("Stone"), 4); // the hotbar does not count

    // Unknown item: false, quietly. Unknown collection: false with the warning.
    EXPECT_FALSE(inventory->AddItemToCollection(999, 1, "Inventory", added));
    EXPECT_FALSE(inventory->AddItemToCollection("Gold", 1, "Inventory", added));
    EXPECT_EQ(added, 0);
    EXPECT_FALSE(inventory->AddItemToCollection("Stone", 1, "Backpack", added));
    EXPECT_TRUE(device.log.Contains(LogLevel::Warning, "No collection with the name 'Backpack' was found! No item added."));

    inventory->RemoveItems("Stick", 22);
    EXPECT_EQ(inventory->GetItemCount("Stick"), 3);
    // The local handle keeps the item alive after its slot is emptied, so the same item can be
    // offered a second time and be refused.
    auto stone = HolderOf("Hotbar", 1).CurrentItem();
    EXPECT_TRUE(inventory->TryRemoveItem(*stone));
    EXPECT_FALSE(HolderOf("Hotbar", 1).HasItem());
    EXPECT_FALSE(inventory->TryRemoveItem(*stone));

    EXPECT_EQ(screen.gui->GetContainer("Hotbar"), &Container("Hotbar"));
    EXPECT_EQ(screen.gui->GetContainer("Backpack"), nullptr);
    EXPECT_TRUE(device.log.Contains(LogLevel::Warning, "No container with the name Backpack found!"));
}

TEST_F(InventoryControllerTest, ArmourWearsOnePointPerHitAndBreaksAtZero) {
    PlayerEventHandler& player = SpawnPlayer();
    player.ChangeHealth.SetTryer(Tryer<HealthEventData&>(player, [](HealthEventData&) { return true; }));
    auto hood = Put("Headgear", 0, "Hood");   // durability 1
    auto boots = Put("Footwear", 0, "Boots"); // durability 5
    auto axe = Put("Inventory", 0, "Axe");

    // One hit costs each worn piece one point whatever its size: the hood goes from 1 to 0 and
    // leaves its slot, the boots go from 5 to 4.
    player.ChangeHealth.Try(HealthEventData(-40.f));
    EXPECT_FALSE(HolderOf("Headgear", 0).HasItem()); // broken
    EXPECT_EQ(HolderOf("Footwear", 0).CurrentItem(), boots);
    EXPECT_FLOAT_EQ(DurabilityOf(*boots), 4.f);
    EXPECT_FLOAT_EQ(boots->GetPropertyValue("Durability")->Float().m_Default, 5.f);
    EXPECT_FLOAT_EQ(DurabilityOf(*axe), 100.f); // only worn pieces

    player.ChangeHealth.Try(HealthEventData(-0.5f)); // any size of hit
    EXPECT_FLOAT_EQ(DurabilityOf(*boots), 3.f);
    // Only a negative change counts as a hit. Zero is the edge case and costs nothing either, so
    // the boots stay at 3.
    player.ChangeHealth.Try(HealthEventData(25.f)); // a heal
    player.ChangeHealth.Try(HealthEventData(0.f));
    EXPECT_FLOAT_EQ(DurabilityOf(*boots), 3.f);

    // A refused hit is no hit.
    player.ChangeHealth.SetTryer(Tryer<HealthEventData&>(player, [](HealthEventData&) { return false; }));
    player.ChangeHealth.Try(HealthEventData(-10.f));
    EXPECT_FLOAT_EQ(DurabilityOf(*boots), 3.f);
}

TEST_F(InventoryControllerTest, DeathClosesTheInventoryAndEmptiesEveryCollection) {
    PlayerEventHandler& player = SpawnPlayer();
    int added = 0;
    inventory->AddItemToCollection("Stone", 50, "Inventory", added);
    inventory->AddItemToCollection("Axe", 1, "Hotbar", added);
    Put("Headgear", 0, "Cap");
    Put("Footwear", 0, "Boots");
    Container("Loot").Setup(MakeLootHolders(2));
    Put("Loot", 0, "Stick", 3); // not the player's
    // Hidden beforehand so that the later check passes only if the hotbar has been shown again.
    screen.inventory->hotbar->SetActive(false);
    OpenInventory();

    player.Death.Send();
    EXPECT_TRUE(inventory->IsClosed());
    EXPECT_TRUE(screen.inventory->hotbar->ActiveSelf());
    for (const char* name : {"Inventory", "Hotbar", "Headgear", "Torso", "Legwear", "Footwear"})
        for (auto& slot : Container(name).Slots()) EXPECT_FALSE(slot->HasItem()) << name;
    EXPECT_EQ(Count("Loot", 0), 3);
    device.Frame();
    EXPECT_EQ(device.scene().FindObject("Stone"), nullptr); // destroyed, not dropped

    // A new player's hub replaces the old one: the old hub's death no longer empties anything.
    PlayerEventHandler& next = SpawnPlayer();
    inventory->AddItemToCollection("Stone", 5, "Inventory", added);
    player.Death.Send();
    EXPECT_EQ(inventory->GetItemCount("Stone"), 5);
    next.Death.Send();
    EXPECT_EQ(inventory->GetItemCount("Stone"), 0);
}

TEST_F(InventoryControllerTest, AStationOpensOnlyFromClosedAndIsLetGoWhenTheInventoryCloses) {
    SceneObject& openerObject = device.scene().CreateObject("LootOpener", screen.root);
    auto& opener = openerObject.AddComponent<TestLootOpener>();
    opener.m_ItemContainer = Ref<ItemContainer>(Container("Loot"));
    SceneObject& boxObject = device.scene().CreateObject("Storage Box");
    auto& box = boxObject.AddComponent<LootObject>();
    box.holders = MakeLootHolders(4);
    box.holders[1]->SetItem(std::make_shared<SavableItem>(db->GetItemByName("Stone"), 9));
    device.Frame();

    // Not while the inventory is open.
    inventory->InventoryAction();
    EXPECT_FALSE(inventory->OpenLootContainer.Try(Ref<LootObject>(box)));
    EXPECT_EQ(inventory->State.Get(), ET::InventoryState::Normal);
    inventory->InventoryAction();

    ASSERT_TRUE(inventory->OpenLootContainer.Try(Ref<LootObject>(box)));
    EXPECT_EQ(inventory->State.Get(), ET::InventoryState::Loot);
    EXPECT_EQ(opener.CurrentStation(), &box);
    EXPECT_TRUE(WindowNamed("LootWindow").IsOpen());
    ASSERT_EQ(Container("Loot").Slots().size(), 4u);
    EXPECT_EQ(Count("Loot", 1), 9);
    EXPECT_EQ(box.saves, 0);

    // Closing from the loot state calls OnStationClosed once, so saves goes from 0 to 1, and the
    // opener forgets the box. That is why the next open and close leaves saves at 1.
    inventory->InventoryAction();
    EXPECT_EQ(box.saves, 1);
    EXPECT_EQ(opener.CurrentStation(), nullptr);
    inventory->InventoryAction(); // opening and closing the own inventory saves nothing more
    inventory->InventoryAction();
    EXPECT_EQ(box.saves, 1);

    // A station that is gone cannot be opened.
    device.app.Destroy(boxObject);
    device.Frame();
    EXPECT_FALSE(inventory->OpenLootContainer.Try(Ref<LootObject>()));
    EXPECT_TRUE(inventory->IsClosed());
}

TEST_F(InventoryControllerTest, RecordsOfTheThreeCollectionsRoundTrip) {
    PlayerEventHandler& player = SpawnPlayer();
    int added = 0;
    inventory->AddItemToCollection("Stone", 13, "Inventory", added);
    auto axe = Put("Hotbar", 2, "Axe");
    axe->GetPropertyValue("Durability")->SetValue(IP::Type::Float, IP::Float{61.f, 100.f}, false);
    Put("Headgear", 0, "Cap");
    Put("Footwear", 0, "Boots");
    // Three records are split by a bar: item ids, counts and current durability. Each has one
    // entry per slot, ended by a comma, with -1 for an empty slot. The axe in slot 2 therefore
    // gives 3, 1 and 61 in third place.
    EXPECT_EQ(inventory->GetHotbarDataText(), "-1,-1,3,-1,-1,-1,|-1,-1,1,-1,-1,-1,|-1,-1,61,-1,-1,-1,");
    const std::string items = inventory->GetItemDataText();
    const std::string hotbarText = inventory->GetHotbarDataText();
    const std::string equip = inventory->GetEquipDataText();
    // The equipment record has the same layout over four pieces: the cap is first with id 6 and
    // durability 20, the boots last with id 7 and durability 5.
    EXPECT_EQ(equip, "6,-1,-1,7,|1,-1,-1,1,|20,-1,-1,5,");

    // The death empties all three collections, so what is read afterwards can come only from the
    // texts taken above.
    player.Death.Send();
    inventory->SetItemsFromText(items, "Inventory");
    inventory->SetItemsFromText(hotbarText, "Hotbar");
    inventory->SetEquipFromText(equip);
    EXPECT_EQ(inventory->GetItemDataText(), items);
    EXPECT_EQ(inventory->GetHotbarDataText(), hotbarText);
    EXPECT_EQ(inventory->GetEquipDataText(), equip);
    // Restoring from text also puts the armour's defence back on the player: 3 and 5 make 8.
    EXPECT_EQ(player.Defense.Get(), 3 + 5);
}

// Passes a null database to the screen, so the controller starts without one.
class NoDatabaseTest : public ScreenTest {
public:
    NoDatabaseTest() : ScreenTest(nullptr) {}
};

TEST_F(NoDatabaseTest, WithoutADatabaseTheInventoryStaysDisabled) {
    EXPECT_TRUE(device.log.Contains(LogLevel::Error, "No ItemDatabase specified, the inventory will be disabled!"));
    EXPECT_FALSE(inventory->Enabled());
    int added = 0;
    EXPECT_FALSE(inventory->AddItemToCollection(0, 1, "Inventory", added));
    EXPECT_FALSE(Container("Inventory").IsSetUp());
    // Built straight from ScreenDatabase, since the controller has no database to ask; the item
    // itself is a proper one, and it is the disabled inventory that refuses it.
    SavableItem stone(ScreenDatabase()->GetItemByName("Stone"), 1);
    EXPECT_FALSE(inventory->TryRemoveItem(stone));
}

TEST(InventoryScreenTest, MissingEquipmentContainersAreReported) {
    testkit::TestDevice device;
    SceneObject& root = device.scene().CreateObject("GameUI");
    // The object is inactive while its components are added and filled in, so the controller first
    // wakes with its database and equipment list in place. Activating it is what brings out the
    // warning.
    root.SetActive(false);
    root.AddComponent<GUIController>();
    auto& inventory = root.AddComponent<InventoryController>();
    inventory.m_ItemDatabase = ScreenDatabase();
    inventory.m_EquipmentList = {"Headgear"};
    root.SetActive(true);
    EXPECT_TRUE(device.log.Contains(LogLevel::Warning, "No GUI collection with the name 'Headgear' was found!"));
    // The holder for Headgear is made even though no container could show it.
    ASSERT_EQ(inventory.GetEquipmentHolders().size(), 1u);
    int added = 0;
    EXPECT_FALSE(inventory.AddItemToCollection("Stone", 1, "Inventory", added)); // no such container either
}

} // namespace
} // namespace testing
} // namespace ew::game
