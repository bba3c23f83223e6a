// Items thrown into the world become pickups that every player of the room sees.
#include "ScreenFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/DroppedItemTarget.h"
#include "testkit/net/TestRoom.h"

namespace ew::game::testing {
namespace {

using ew::testkit::TestRoom;

// Stands in for the pickup: remembers the instance it was handed and the data it was made with.
class TestPickup : public Component, public DroppedItemTarget, public net::InstantiateObserver {
public:
    // Kept as the pointer it was given, so a test can tell the very instance from an equal copy.
    std::shared_ptr<SavableItem> item;
    // Filled on network instantiation, which lets a test compare it on both devices.
    net::ValueArray data;
    void SetDroppedItem(std::shared_ptr<SavableItem> dropped) override { item = std::move(dropped); }
    void OnNetworkInstantiate(net::NetworkView& view, const net::MessageInfo&) override { data = view.InstantiationData(); }
};

// Sets up two devices, of which only the first gets a camera and the inventory screen; the second
// just watches. Connecting and entering the room is left to each test, so that one of them can
// stay outside.
class DropTest : public ::testing::Test {
public:
    DropTest() : room(2), db(ScreenDatabase()) {
        // The only template with a collider and a body, which the flight test needs.
        room.RegisterTemplate("Pickups/Stick", [](SceneObject& root) {
            root.AddComponent<net::NetworkView>();
            root.AddComponent<TestPickup>();
            root.AddComponent<BoxCollider>();
            // Without gravity, nothing is added to the throw velocity that the flight test reads.
            root.AddComponent<RigidBody>().SetUseGravity(false);
        });
        // Pickaxe gets no template, and the refusal test relies on that.
        for (const char* name : {"Pickups/Axe", "Pickups/Stone"})
            room.RegisterTemplate(name, [](SceneObject& root) {
                root.AddComponent<net::NetworkView>();
                root.AddComponent<TestPickup>();
            });
        App& app = room[0].app;
        GetUi(app).SetScreenSize({1280.f, 720.f});
        SceneObject& cameraObject = app.Scenes().ActiveScene().CreateObject("Camera");
        cameraObject.SetTag("MainCamera");
        cameraObject.AddComponent<Camera>();
        cameraObject.GetTransform().SetPosition({2.f, 1.6f, 3.f});
        // A quarter turn about Y takes +Z to +X, so the unturned camera looks along +Z.
        cameraObject.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.f), Vector3(0, 1, 0))); // facing +X
        screen = content::BuildInventoryScreen(app.Scenes().ActiveScene(), db);
        room.Step();
    }

    // The name must be one of the screen's containers, because the result is dereferenced at once.
    Slot& SlotOf(const std::string& name, int i) { return *screen.gui->FindContainer(name)->Slots().at(i); }
    // Each device has its own app and scene, so this finds only the copies that device sees.
    std::vector<TestPickup*> Pickups(std::size_t device) {
        return room[device].app.Scenes().ActiveScene().FindComponents<TestPickup>();
    }

    // Declared first and so destroyed last: the screen refers to objects living in the room's
    // first app.
    TestRoom room;
    std::shared_ptr<ItemDatabase> db;
    content::InventoryScreen screen;
};

TEST_F(DropTest, ADraggedOutItemIsThrownAsAPickupWithItsIdCountAndDurability) {
    room.ConnectAll();
    room.EnterRoom("Island");
    auto axe = std::make_shared<SavableItem>(db->GetItemByName("Axe"), 1);
    axe->GetPropertyValue("Durability")->SetValue(IP::Type::Float, IP::Float{37.f, 100.f}, false);
    SlotOf("Inventory", 4).GetItemHolder()->SetItem(axe);
    // Items can be dragged only while the inventory is open; the steps that follow give its window
    // time to open before slot positions are read.
    screen.inventory->InventoryAction();
    room.Step(20);

    UiDriver driver(room[0].app);
    driver.Drag(driver.CenterOf(SlotOf("Inventory", 4).GetObject()), Vector2(40.f, 680.f));
    EXPECT_FALSE(SlotOf("Inventory", 4).HasItem());
    EXPECT_EQ(screen.inventory->GetItemCount("Axe"), 0);

    auto mine = Pickups(0);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]->GetObject().Name(), "Axe");
    EXPECT_EQ(mine[0]->item, axe); // the very instance, with its wear
    // Item id, count and current durability, in that order. The maximum of 100 is not part of the
    // data.
    const net::ValueArray expected{net::Value(std::int32_t{3}), net::Value(std::int32_t{1}), net::Value(37.f)};
    EXPECT_TRUE(mine[0]->data == expected) << net::Value(mine[0]->data).ToString();
    // In front of the camera, 0.8 along its view.
    const Vector3 at = mine[0]->GetTransform().Position();
    // The camera stands at x = 2, and 0.8 along +X gives 2.8; height and z stay those of the
    // camera.
    EXPECT_NEAR(at.x, 2.8f, 1e-4f);
    EXPECT_NEAR(at.y, 1.6f, 1e-4f);
    EXPECT_NEAR(at.z, 3.f, 1e-4f);
    EXPECT_EQ(mine[0]->GetComponent<net::NetworkView>()->Group(), 0);

    // The other player sees it with the same data.
    room.Settle();
    auto theirs = Pickups(1);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_TRUE(theirs[0]->data == expected) << net::Value(theirs[0]->data).ToString();
}

TEST_F(DropTest, AnItemWithoutDurabilityCarriesMinusOneAndItsParentSlotIsEmptied) {
    room.ConnectAll();
    room.EnterRoom("Island");
    Slot& slot = SlotOf("Hotbar", 2);
    slot.GetItemHolder()->SetItem(std::make_shared<SavableItem>(db->GetItemByName("Stone"), 6));
    // Called directly, with no drag and with the inventory still closed, so the call itself has to
    // empty the slot it is given.
    EXPECT_TRUE(screen.inventory->Try_DropItem(slot.CurrentItem(), &slot));
    EXPECT_FALSE(slot.HasItem());
    auto mine = Pickups(0);
    ASSERT_EQ(mine.size(), 1u);
    // All 6 stones go into one pickup, and -1 stands where an item with durability would have its
    // value.
    const net::ValueArray expected{net::Value(std::int32_t{0}), net::Value(std::int32_t{6}), net::Value(-1.f)};
    EXPECT_TRUE(mine[0]->data == expected) << net::Value(mine[0]->data).ToString();
}

TEST_F(DropTest, AThrownBodyFliesAlongTheViewSpinsAndMissesThePlayer) {
    room.ConnectAll();
    room.EnterRoom("Island");
    App& app = room[0].app;
    SceneObject& playerObject = app.Scenes().ActiveScene().CreateObject("Player");
    // The player stands right below the camera, close to where the pickup appears, which is why
    // the two must not collide.
    playerObject.GetTransform().SetPosition({2.f, 1.f, 3.f});
    auto& playerCollider = playerObject.AddComponent<BoxCollider>();
    // Has to come before the drop, since this is how the inventory learns of the player whose
    // collider the pickup ignores.
    screen.inventory->SetPlayerListeners(playerObject.AddComponent<PlayerEventHandler>());

    Slot& slot = SlotOf("Inventory", 0);
    slot.GetItemHolder()->SetItem(std::make_shared<SavableItem>(db->GetItemByName("Stick"), 3));
    ASSERT_TRUE(screen.inventory->Try_DropItem(slot.CurrentItem(), &slot));
    auto mine = Pickups(0);
    ASSERT_EQ(mine.size(), 1u);
    auto* body = mine[0]->GetComponent<RigidBody>();
    EXPECT_NEAR(body->Velocity().x, 8.f, 1e-3f); // the camera looks along +X
    EXPECT_NEAR(body->Velocity().z, 0.f, 1e-3f);
    // The spin is checked only as a range, above zero and up to 7, so its axis and exact speed may
    // vary.
    EXPECT_GT(glm::length(body->AngularVelocity()), 0.f);
    EXPECT_LE(glm::length(body->AngularVelocity()), 7.f + 1e-3f);
    EXPECT_TRUE(PhysicsWorld::Of(app).GetIgnoreCollision(*mine[0]->GetComponent<BoxCollider>(), playerCollider));
}

TEST_F(DropTest, RefusedDropsLeaveTheItemInItsSlot) {
    room.ConnectAll();
    room.EnterRoom("Island");
    struct Case {
        const char* what;
        const char* item;
    };
    // A building piece, an item without a world object, and one whose pickup template is missing.
    for (const Case& c : {Case{"building piece", "Campfire"}, Case{"no world object", "Note"}, Case{"no template", "Pickaxe"}}) {
        SCOPED_TRACE(c.what);
        Slot& slot = SlotOf("Inventory", 0);
        // Each case reuses slot 0; the refused item is still there and is replaced by the next
        // one.
        slot.GetItemHolder()->SetItem(std::make_shared<SavableItem>(db->GetItemByName(c.item), 1));
        EXPECT_FALSE(screen.inventory->Try_DropItem(slot.CurrentItem(), &slot));
        EXPECT_EQ(slot.CurrentItem()->Name(), c.item);
    }
    // A null item with no slot is refused like the others.
    EXPECT_FALSE(screen.inventory->Try_DropItem(nullptr, nullptr));
    // Checked after all the cases: no refusal, not even the one for a missing template, leaves a
    // pickup behind.
    EXPECT_TRUE(Pickups(0).empty());
}

// No connecting and no room here. The Axe has a template and can be thrown inside a room, so the
// missing room is the only reason for it to come back.
TEST_F(DropTest, OutsideARoomNothingIsThrownAndADraggedItemComesBack) {
    SlotOf("Inventory", 2).GetItemHolder()->SetItem(std::make_shared<SavableItem>(db->GetItemByName("Axe"), 1));
    screen.inventory->InventoryAction();
    room.Step(20);
    UiDriver driver(room[0].app);
    driver.Drag(driver.CenterOf(SlotOf("Inventory", 2).GetObject()), Vector2(40.f, 680.f));
    // Counts over the whole inventory, because a returned item may land in another slot than the
    // one it left.
    EXPECT_EQ(screen.inventory->GetItemCount("Axe"), 1);
    EXPECT_TRUE(Pickups(0).empty());
}

} // namespace
} // namespace ew::game::testing
