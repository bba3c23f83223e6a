/*
 * Builds a room of simulated devices for the station tests and gives each test short ways to fill,
 * place and read stations. StationRoom registers the content, connects the devices, brings them
 * into one room and loads the same scene on each, then keeps a Device of pointers into that scene
 * for every one. A test places a station on the first device with Place, reaches the others'
 * copies through CopyOf, and moves time on with Step or Settle. What one device does is seen on
 * another only after such steps. The free functions at the end read slots without failing on empty
 * ones.
 */
#pragma once
// Devices of one room, each with the building part (the pieces the stations sit on), the inventory
// screen with the station windows and a bare player hub, over a small item database of their own.
#include "content/building/BuildingContent.h"
#include "content/screens/InventoryScreen.h"
#include "engine/core/Core.h"
#include "engine/math/Rotation.h"
#include "engine/ui/Text.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/BuildingPiece.h"
#include "game/core/GUIController.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"
#include "game/items/StartupItems.h"
#include "game/stations/Anvil.h"
#include "game/stations/LootObject.h"
#include "game/stations/SmeltingStation.h"
#include "game/stations/StationScreens.h"
#include "net/client/NetworkService.h"
#include "testkit/net/TestRoom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ew::stations_test {

namespace IP = game::ItemProperty;
inline constexpr int kScene = 1;
inline constexpr const char* kRoomName = "Stations";

// Sets only name, stack size and properties; a craftable item gets its flag and recipe from the
// caller afterwards.
inline game::ItemData Item(std::string name, int stack, IP::PropertyValueList properties = {}) {
    game::ItemData item;
    item.m_Name = std::move(name);
    item.m_StackSize = stack;
    item.m_PropertyValues = std::move(properties);
    return item;
}
inline std::shared_ptr<IP::Value> FloatProperty(const char* name, float value) {
    // Both numbers of the Float start equal, so a new item is at its full value: an Axe at 100, an
    // Ore with 2 seconds to burn.
    return IP::Value::Make(name, IP::Float{value, value});
}

// ids: Wood 0, Stone 1, Ore 2, Ingot 3, Rope 4 | Axe 5 (repairable), Torch 6 (not craftable),
// Hammer 7 (craftable, no durability)
inline std::shared_ptr<const game::ItemDatabase> StationDatabase() {
    // Ids follow the order of adding and run on across categories, so Tools start at 5.
    // LootObjectTest sends the bare ids 0 and 5, so a new item in the middle would break it; add
    // at the end.
    std::vector<game::ItemDatabase::CategoryDraft> categories;
    categories.push_back({"Resources", {}});
    // This reference points into the vector and may not be used after the next category is pushed,
    // which can move the elements.
    auto& resources = categories.back().items;
    // One Wood feeds the fire for 10 seconds, enough for five Ore at 2 seconds each.
    resources.push_back(Item("Wood", 64, {FloatProperty("Fuel Time", 10.f)}));
    resources.push_back(Item("Stone", 64));
    // The result is given by name and has to match the Ingot added below.
    resources.push_back(Item("Ore", 64, {FloatProperty("Burn Time", 2.f), IP::Value::Make("Burn Result", std::string("Ingot"))}));
    resources.push_back(Item("Ingot", 64));
    resources.push_back(Item("Rope", 10));
    categories.push_back({"Tools", {}});
    auto& tools = categories.back().items;
    game::ItemData axe = Item("Axe", 1, {FloatProperty("Durability", 100.f)});
    axe.m_IsCraftable = true;
    // AnvilTest's figures rest on these numbers. At durability 50, half is missing: half of the 10
    // gives 5 seconds of repair, and the 5 Wood and 2 Stone lead to a need of 3 and 2.
    axe.m_Recipe = game::Recipe{10, {{"Wood", 5}, {"Stone", 2}}};
    tools.push_back(std::move(axe));
    tools.push_back(Item("Torch", 1, {FloatProperty("Durability", 100.f)}));
    game::ItemData hammer = Item("Hammer", 1);
    hammer.m_IsCraftable = true;
    hammer.m_Recipe = game::Recipe{4, {{"Wood", 2}}};
    tools.push_back(std::move(hammer));
    return std::make_shared<const game::ItemDatabase>(std::move(categories));
}

// Owns nothing: the pointers lead into the room's device and its loaded scene, and hold only as
// long as both do. Attach fills them.
struct Device {
    App* app = nullptr;
    game::BuildingHelpers* helpers = nullptr;
    game::InventoryController* inventory = nullptr;
    game::GUIController* gui = nullptr;
    game::PlayerEventHandler* hub = nullptr;
    LogCapture* log = nullptr;

    Scene& scene() const { return app->Scenes().ActiveScene(); }
    const game::ItemDatabase& Database() const { return *inventory->Database(); }
    game::ItemContainer& Inventory() const { return *gui->FindContainer("Inventory"); }
    // Fails the test if the inventory could not take the full count, so that later counts do not
    // start from a wrong number.
    void Give(const std::string& item, int count) const {
        int added = 0;
        inventory->AddItemToCollection(item, count, "Inventory", added);
        EXPECT_EQ(added, count) << item;
    }
    int Count(const std::string& item) const { return Inventory().GetItemCount(item); }
    // The item is loose: it lies in no container until a test puts it into a slot, and the
    // inventory's counts do not change.
    std::shared_ptr<game::SavableItem> Make(const std::string& name, int count) const {
        return std::make_shared<game::SavableItem>(Database().GetItemByName(name), count);
    }
    // This device's copy of a station placed through the room.
    template <typename T> T* CopyOf(const T& station) const {
        const auto* original = station.template GetComponent<net::NetworkView>();
        auto* service = app->Service<net::NetworkService>();
        net::NetworkView* view = original && service ? service->FindView(original->ViewId()) : nullptr;
        return view ? view->GetComponent<T>() : nullptr;
    }
    // Lines of the on-screen message list.
    std::vector<std::string> Messages() const {
        std::vector<std::string> lines;
        // Without a message list the result is empty, the same as a list with no lines.
        if (auto* list = gui->GetObject().GetTransform().Find("MessageList"))
            for (Text* text : list->GetObject().GetComponentsInChildren<Text>()) lines.push_back(text->GetText());
        return lines;
    }
};

class StationRoom {
public:
    explicit StationRoom(int devices = 2) : room(devices) {
        // Registered with the room and not device by device, so a device added later by Join can
        // load the scene as well.
        room.RegisterScene(kScene, "Stations", [](Scene& scene) { BuildScene(scene); });
        for (std::size_t i = 0; i < room.Size(); ++i) content::RegisterBuildingContent(room[i].app);
        room.ConnectAll();
        room.EnterRoom(kRoomName);
        for (std::size_t i = 0; i < room.Size(); ++i) {
            // Attach searches the active scene, so the scene must be loaded before it runs.
            room[i].app.Scenes().LoadSceneNow(kScene);
            devices_.push_back(Attach(room[i]));
        }
        room.Step(2);
    }

    // An index past the last device throws instead of reading beyond the list.
    Device& operator[](std::size_t i) { return devices_.at(i); }
    void Step(int frames = 1) { room.Step(frames); }
    void Settle() { room.Settle(); }

    // A player who comes into the room now, with the scene already loaded.
    Device& Join(const std::string& name) {
        testkit::NetDevice& d = room.AddDevice(name);
        content::RegisterBuildingContent(d.app);
        d.app.Scenes().LoadSceneNow(kScene);
        room.ConnectAll();
        d.net.JoinRoom(kRoomName);
        room.Settle();
        devices_.push_back(Attach(d));
        room.Settle();
        return devices_.back();
    }

    // The master places a piece for the room.
    template <typename T> T& Place(const std::string& piece, Vector3 at = Vector3(0.f)) {
        Device& master = devices_.front();
        game::BuildingPiece* source = master.helpers->FindPieceTemplate(piece);
        EXPECT_NE(source, nullptr) << piece;
        game::BuildingPiece* placed = master.helpers->PlacePiece(*source, at, IdentityRotation());
        EXPECT_NE(placed, nullptr) << piece;
        // After this the other devices have their copies, so CopyOf works right after Place.
        room.Settle();
        T* station = placed->GetComponent<T>();
        EXPECT_NE(station, nullptr) << piece;
        return *station;
    }

    testkit::TestRoom room;

private:
    static void BuildScene(Scene& scene) {
        content::BuildBuildingPart(scene);
        content::InventoryScreen screen = content::BuildInventoryScreen(scene, StationDatabase());
        // Starting items would add to what the tests count, so both lists are emptied and each
        // player begins with nothing.
        if (auto* startup = screen.root->GetComponent<game::StartupItems>()) {
            startup->m_HotbarItems.clear();
            startup->m_InventoryItems.clear();
        }
        scene.CreateObject("Player").AddComponent<game::PlayerEventHandler>();
    }

    static Device Attach(testkit::NetDevice& d) {
        Device device;
        device.app = &d.app;
        device.log = &d.log;
        Scene& scene = d.app.Scenes().ActiveScene();
        device.helpers = scene.FindFirstComponent<game::BuildingHelpers>();
        device.inventory = scene.FindFirstComponent<game::InventoryController>();
        device.gui = scene.FindFirstComponent<game::GUIController>();
        device.hub = scene.FindFirstComponent<game::PlayerEventHandler>();
        return device;
    }

    // Join can make this vector move its elements, so a Device reference taken earlier must be
    // fetched again afterwards.
    std::vector<Device> devices_;
};

inline int CountIn(const game::ItemHolder& holder) { return holder.HasItem() ? holder.CurrentItem()->CurrentInStack() : 0; }
inline std::string NameIn(const game::ItemHolder& holder) { return holder.HasItem() ? holder.CurrentItem()->Name() : ""; }
// Gives -1 both for an empty slot and for an item without a durability; real values run from 0 to
// 100, so the two cannot be mixed up.
inline float DurabilityIn(const game::ItemHolder& holder) {
    auto value = holder.HasItem() ? holder.CurrentItem()->GetPropertyValue("Durability") : nullptr;
    return value ? value->Float().m_Current : -1.f;
}
// Only for items that have a Durability, such as Axe and Torch. Hammer has none to write to and
// has to come from Make.
inline std::shared_ptr<game::SavableItem> WithDurability(const Device& d, const std::string& name, float durability) {
    auto item = d.Make(name, 1);
    item->GetPropertyValue("Durability")->Float().m_Current = durability;
    return item;
}

} // namespace ew::stations_test
