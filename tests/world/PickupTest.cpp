// Items lying in the world: taken by the first player, with what they carried, gone for everybody.
#include "content/scenes/GameContent.h"
#include "content/screens/InventoryScreen.h"
#include "content/weapons/HeldItems.h"
#include "content/world/WorldObjects.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/core/GUIController.h"
#include "game/core/PlayerEventHandler.h"
#include "game/frontend/MessageDisplayer.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/ItemPickup.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "game/items/StartupItems.h"
#include "game/world/objects/GatherEvents.h"
#include "testkit/net/TestRoom.h"

#include <gtest/gtest.h>

namespace ew::game::testing {
namespace {

using ew::testkit::TestRoom;

// Three devices, each with the game's inventory screen and items, a camera to throw from, a
// player hub, and the game's pickup templates.
class PickupTest : public ::testing::Test {
public:
    // Everything is built into the scene that is already active, then stepped once so that the
    // components start, and only then do all three devices connect and enter one room.
    PickupTest() : room(3) {
        for (std::size_t i = 0; i < room.Size(); ++i) {
            App& app = room[i].app;
            // As the game does: the arrows' and spears' own templates first.
            content::RegisterProjectileTemplates(app);
            content::RegisterWorldObjectTemplates(app);
            Scene& scene = app.Scenes().ActiveScene();
            SceneObject& camera = scene.CreateObject("Camera");
            // The tag marks this as the main camera; the drop needs one to throw from.
            camera.SetTag("MainCamera");
            camera.AddComponent<Camera>();
            camera.GetTransform().SetPosition({0.f, 1.6f, 0.f});
            screens.push_back(content::BuildInventoryScreen(scene, content::GameItemDatabase(app)));
            // Without the starting items the inventory is empty, so a test knows what lies in each
            // slot.
            if (auto* startup = screens.back().root->GetComponent<StartupItems>()) {
                startup->m_HotbarItems.clear();
                startup->m_InventoryItems.clear();
            }
            hubs.push_back(&scene.CreateObject("Player").AddComponent<PlayerEventHandler>());
        }
        room.Step();
        room.ConnectAll();
        room.EnterRoom("Pickups");
    }

    InventoryController& Inventory(std::size_t i) { return *screens.at(i).inventory; }
    ItemContainer& Container(std::size_t i, const std::string& name) { return *screens.at(i).gui->FindContainer(name); }
    // A pickup whose removal has been asked for is left out even while its object still exists, so
    // the list is right before the next step as well. Pointers from it should not be kept across a
    // Settle, which may remove the pickup.
    std::vector<ItemPickup*> Pickups(std::size_t i) {
        std::vector<ItemPickup*> live;
        for (ItemPickup* p : room[i].app.Scenes().ActiveScene().FindComponents<ItemPickup>())
            if (!p->GetObject().IsDestroyRequested()) live.push_back(p);
        return live;
    }
    // The definition comes from device i's own database; the name must be one it knows.
    std::shared_ptr<SavableItem> Make(std::size_t i, const std::string& name, int count) {
        return std::make_shared<SavableItem>(Inventory(i).Database()->GetItemByName(name), count);
    }
    // Device i throws the item from its first inventory slot; the others see the pickup.
    void Drop(std::size_t i, std::shared_ptr<SavableItem> item) {
        Slot& slot = *Container(i, "Inventory").Slots().at(0);
        // Whatever lay in the first slot is replaced, so a test that needs that slot on the
        // dropping device must not fill it beforehand.
        slot.GetItemHolder()->SetItem(std::move(item));
        // A failed ASSERT leaves only this helper, not the test that called it, which is why the
        // tests check for the pickup themselves.
        ASSERT_TRUE(Inventory(i).Try_DropItem(slot.CurrentItem(), &slot));
        room.Settle();
    }
    std::vector<std::string> MessageLines(std::size_t i) {
        std::vector<std::string> lines;
        if (auto* list = MessageDisplayer::Find(room[i].app.Scenes().ActiveScene()))
            for (Text* text : list->GetComponentsInChildren<Text>(true)) lines.push_back(text->GetText());
        return lines;
    }
    // Only for items that have a Durability property; the lookup is followed without a check.
    static float Durability(const SavableItem& item) { return item.GetPropertyValue("Durability")->Float().m_Current; }

    TestRoom room;
    std::vector<content::InventoryScreen> screens;
    std::vector<PlayerEventHandler*> hubs;
};

TEST_F(PickupTest, ADroppedAxeKeepsItsWearOnTheDeviceThatTakesItAndANewAxeIsUnworn) {
    auto axe = Make(0, "Stone Axe", 1);
    axe->GetPropertyValue("Durability")->Float().m_Current = 40.f;
    Drop(0, axe);
    ASSERT_EQ(Pickups(1).size(), 1u);
    ASSERT_TRUE(Pickups(1)[0]->ItemToAdd);
    EXPECT_EQ(Pickups(1)[0]->ItemToAdd->Name(), "Stone Axe");

    Pickups(1)[0]->OnInteract(*hubs[1]);
    room.Settle();
    // Device 1's inventory was empty, so the axe lands in the first slot.
    const auto& taken = Container(1, "Inventory").Slots().at(0)->CurrentItem();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Name(), "Stone Axe");
    EXPECT_FLOAT_EQ(Durability(*taken), 40.f);
    for (std::size_t i = 0; i < room.Size(); ++i) EXPECT_TRUE(Pickups(i).empty()) << "gone on device " << i;

    // The wear travelled on a copy: the definition, and every new axe, stays whole.
    const auto definition = Inventory(1).Database()->GetItemByName("Stone Axe");
    const float full = ItemProperty::FindByName(definition->m_PropertyValues, "Durability")->Float().m_Current;
    // Makes sure that 40 really is a worn value; if a new axe also had 40, the check below would
    // prove nothing.
    EXPECT_GT(full, 40.f);
    EXPECT_FLOAT_EQ(Durability(*Make(1, "Stone Axe", 1)), full);
}

TEST_F(PickupTest, WhatDoesNotFitIsLostWithThePickupAndTheMessageNamesTheWholeStack) {
    // Every inventory slot of device 1 is taken; one holds 60 of 64 stones.
    auto& slots = Container(1, "Inventory").Slots();
    slots.at(0)->GetItemHolder()->SetItem(Make(1, "Stone", 60));
    // Starts at slot 1 because slot 0 holds the stones. With axes everywhere else, the stones have
    // room for 64 - 60 = 4 and no more.
    for (std::size_t s = 1; s < slots.size(); ++s) slots[s]->GetItemHolder()->SetItem(Make(1, "Stone Axe", 1));
    int picked = 0;
    GatherEvents::Of(room[1].app).PickedUp.AddListener(Callback<ItemGain>::Unowned([&](const ItemGain& g) { picked += g.amount; }));
    Drop(0, Make(0, "Stone", 10));
    ASSERT_EQ(Pickups(1).size(), 1u);

    Pickups(1)[0]->OnInteract(*hubs[1]);
    room.Settle();
    // Of the 10 stones 4 fit: 60 + 4 = 64. The event reports those 4, the message names all 10,
    // and the other 6 go with the pickup.
    EXPECT_EQ(Inventory(1).GetItemCount("Stone"), 64);
    EXPECT_EQ(picked, 4);
    EXPECT_EQ(MessageLines(1), std::vector<std::string>{"Picked up <color=yellow>Stone</color> x 10"});
    for (std::size_t i = 0; i < room.Size(); ++i) EXPECT_TRUE(Pickups(i).empty()) << "gone on device " << i;
}

TEST_F(PickupTest, AFullInventoryTakesNothingShowsNothingAndThePickupStillGoes) {
    // No slot is free and none holds wood, so not even part of the stack fits. Unlike the partial
    // case above, this leaves no message.
    for (auto& slot : Container(2, "Inventory").Slots()) slot->GetItemHolder()->SetItem(Make(2, "Stone Axe", 1));
    Drop(0, Make(0, "Wood", 5));
    ASSERT_EQ(Pickups(2).size(), 1u);
    Pickups(2)[0]->OnInteract(*hubs[2]);
    room.Settle();
    EXPECT_EQ(Inventory(2).GetItemCount("Wood"), 0);
    EXPECT_TRUE(MessageLines(2).empty());
    for (std::size_t i = 0; i < room.Size(); ++i) EXPECT_TRUE(Pickups(i).empty()) << "gone on device " << i;
}

TEST_F(PickupTest, TheOwnerTakingItsOwnDropRemovesItForEverybodyAtOnce) {
    Drop(0, Make(0, "Stick", 3));
    ASSERT_EQ(Pickups(1).size(), 1u);
    Pickups(0)[0]->OnInteract(*hubs[0]);
    // Checked before Settle: the owner removes its pickup itself and need not wait for an answer,
    // while the others see it go only after the messages have travelled.
    EXPECT_TRUE(Pickups(0).empty());
    room.Settle();
    EXPECT_EQ(Inventory(0).GetItemCount("Stick"), 3);
    EXPECT_TRUE(Pickups(1).empty());
    EXPECT_TRUE(Pickups(2).empty());
}

TEST_F(PickupTest, TwoPlayersTakingAtOnceBothGetItAndTheOwnerRemovesItOnce) {
    Drop(0, Make(0, "Stick", 3));
    // No Settle comes between the uses, so each device still has its copy when its player takes
    // it. A device that is not the owner has to ask for the removal and wait.
    Pickups(1)[0]->OnInteract(*hubs[1]);
    Pickups(2)[0]->OnInteract(*hubs[2]);
    // A second use before the removal arrives takes nothing more.
    Pickups(1)[0]->OnInteract(*hubs[1]);
    room.Settle();
    // 3 and not 6: the second use on device 1 found the stack already taken there.
    EXPECT_EQ(Inventory(1).GetItemCount("Stick"), 3);
    EXPECT_EQ(Inventory(2).GetItemCount("Stick"), 3);
    for (std::size_t i = 0; i < room.Size(); ++i) EXPECT_TRUE(Pickups(i).empty()) << "gone on device " << i;
    EXPECT_EQ(room[0].log.Count("network-destroy"), 0) << "the second ask finds it on its way out";
}

TEST_F(PickupTest, ARemovalAskedOfADeviceThatDoesNotOwnThePickupIsRefused) {
    Drop(0, Make(0, "Stick", 3));
    // Device 2 asks device 1, which holds only a copy.
    auto* view = Pickups(2)[0]->GetComponent<net::NetworkView>();
    // Device 0 dropped the item and owns it, but the request goes straight to device 1. The call
    // itself succeeds, as the refusal happens where it arrives.
    ASSERT_TRUE(view->RPC("DestroyRPC", *room[1].net.LocalPlayer()));
    room.Settle();
    EXPECT_EQ(room[1].log.Count("asked this device to remove it, but it is not this device's"), 1);
    for (std::size_t i = 0; i < room.Size(); ++i) EXPECT_EQ(Pickups(i).size(), 1u) << "still there on device " << i;
}

TEST_F(PickupTest, BadDropDataLeavesAPickupThatHoldsNothingAndCannotBeTaken) {
    struct Case {
        const char* what;
        // What a drop sends along, in this order: the item's id, the size of the stack and the
        // durability. Each case spoils one of them.
        net::ValueArray data;
    };
    const Case cases[] = {
        {"text for the id", {net::Value(std::string("23")), net::Value(std::int32_t{1}), net::Value(-1.f)}},
        {"no durability", {net::Value(std::int32_t{23}), net::Value(std::int32_t{1})}},
        {"an empty stack", {net::Value(std::int32_t{1}), net::Value(std::int32_t{0}), net::Value(-1.f)}},
        {"an unknown item", {net::Value(std::int32_t{999}), net::Value(std::int32_t{1}), net::Value(-1.f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Instantiated directly instead of through Drop, since a real drop would not produce such
        // data.
        SceneObject* made = room[0].net.Instantiate("Pickups/Stone", Vector3(0.f), Quaternion(1.f, 0.f, 0.f, 0.f), 0, c.data);
        ASSERT_NE(made, nullptr);
        room.Settle();
        ASSERT_EQ(Pickups(1).size(), 1u);
        ItemPickup& copy = *Pickups(1)[0];
        // The pickup itself still appears on the other device; only its item is missing.
        EXPECT_FALSE(copy.ItemToAdd);
        copy.OnInteract(*hubs[1]);
        room.Settle();
        EXPECT_EQ(Pickups(1).size(), 1u) << "nothing to take, nothing removed";
        // Cleared away by its owner, so that the next case again finds exactly one pickup.
        room[0].net.Destroy(*made);
        room.Settle();
    }
}

TEST_F(PickupTest, RemainsWithoutDropDataHoldTheirDefaultItem) {
    // No data is passed at all, which differs from bad data: the pickup keeps the item its
    // template gives it, here 5 wood, and can be taken.
    SceneObject* log = room[0].net.Instantiate("Objects/" + std::string(content::kFelledTree), Vector3(0.f),
                                               Quaternion(1.f, 0.f, 0.f, 0.f));
    ASSERT_NE(log, nullptr);
    room.Settle();
    ASSERT_EQ(Pickups(2).size(), 1u);
    Pickups(2)[0]->OnInteract(*hubs[2]);
    room.Settle();
    EXPECT_EQ(Inventory(2).GetItemCount("Wood"), 5);
    EXPECT_TRUE(Pickups(0).empty());
}

TEST_F(PickupTest, DroppedArrowsAndAThrownSpearCanBeTakenAgain) {
    // The whole stack of 12 travels as a single pickup.
    Drop(0, Make(0, "Arrow", 12));
    ASSERT_EQ(Pickups(1).size(), 1u);
    Pickups(1)[0]->OnInteract(*hubs[1]);
    room.Settle();
    EXPECT_EQ(Inventory(1).GetItemCount("Arrow"), 12);
    // A launched spear carries no drop data: it is one spear.
    room[0].net.Instantiate("Pickups/Stone Spear", Vector3(0.f, 5.f, 0.f), IdentityRotation());
    room.Settle();
    ASSERT_EQ(Pickups(2).size(), 1u);
    Pickups(2)[0]->OnInteract(*hubs[2]);
    room.Settle();
    // The template's own item is used, and its stack is one.
    EXPECT_EQ(Inventory(2).GetItemCount("Stone Spear"), 1);
    EXPECT_TRUE(Pickups(0).empty());
}

TEST(StartupItemsTest, EveryPlayerAfterTheFirstStartsWithTheItemsAgain) {
    // One device is enough here, and it enters no room.
    TestRoom room(1);
    App& app = room[0].app;
    Scene& scene = app.Scenes().ActiveScene();
    content::InventoryScreen screen = content::BuildInventoryScreen(scene, content::GameItemDatabase(app));
    auto& startup = *screen.root->GetComponent<StartupItems>();
    // The unknown name must be passed over without keeping the other items from being handed out.
    startup.m_InventoryItems = {{"Wood", 7}, {"No Such Thing", 3}};
    startup.m_HotbarItems = {{"Stone Axe", 1}};
    auto& first = scene.CreateObject("Player 1").AddComponent<PlayerEventHandler>();
    // The controller may hand over the first player before or after the items' own start.
    startup.SetPlayer(first);
    room.Step();
    // Seven although SetPlayer came before the first step, so the items were not given once by the
    // call and again at start.
    EXPECT_EQ(screen.inventory->GetItemCount("Wood"), 7);
    startup.SetPlayer(first);
    EXPECT_EQ(screen.inventory->GetItemCount("Wood"), 7) << "the same player twice is one spawn";

    // Death empties everything; the next player comes back with the starting items.
    for (const char* name : {"Inventory", "Hotbar"}) screen.inventory->RemoveItemsFromCollection(name);
    auto& second = scene.CreateObject("Player 2").AddComponent<PlayerEventHandler>();
    startup.SetPlayer(second);
    // The collections were emptied above, so 7 means that the new player got the items once more.
    EXPECT_EQ(screen.inventory->GetItemCount("Wood"), 7);
    // Stops the test on an empty slot, as the next line follows the item.
    ASSERT_TRUE(screen.gui->FindContainer("Hotbar")->Slots().at(0)->CurrentItem());
    EXPECT_EQ(screen.gui->FindContainer("Hotbar")->Slots().at(0)->CurrentItem()->Name(), "Stone Axe");
}

} // namespace
} // namespace ew::game::testing
