// The map screen: the player's arrow and the home icons of the player's own sleeping bags.
#include "content/island/IslandMap.h"
#include "content/screens/MapScreen.h"
#include "content/screens/MenuWidgets.h"
#include "engine/math/Rotation.h"
#include "engine/ui/Ui.h"
#include "game/core/GameController.h"
#include "game/frontend/MapManager.h"
#include "game/frontend/PauseManager.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace ew::game::testing {
namespace {

// A flat square of land 1024 m wide whose corner is the world origin.
content::IslandMap SmallIsland() {
    content::IslandMap map;
    // The array sizes follow from the resolutions: 2 x 2 heights, and 1 x 1 texels with one weight
    // for each of the three layers, here all grass.
    map.heightmapResolution = 2;
    map.size = Vector3(1024.f, 50.f, 1024.f);
    map.seaLevel = 5.f;
    map.heights = {0.5f, 0.5f, 0.5f, 0.5f};
    map.alphamapResolution = 1;
    map.layers = {"Sand", "Grass", "Rock"};
    map.alphamaps = {0.f, 1.f, 0.f};
    return map;
}

// Builds the map screen on a headless device with a bare object as the player, and opens and
// closes it through the pause manager as the game does. The map is read by comparing world
// positions with anchored positions on the picture.
class MapTest : public ::testing::Test {
public:
    MapTest() {
        GetUi(device.app).SetScreenSize({1280.f, 720.f});
        SceneObject& canvasObject = device.scene().CreateObject("Canvas");
        canvasObject.AddComponent<Canvas>();
        SceneObject& root = content::menu::FullNode(canvasObject, "UI");
        SceneObject& buttons = content::menu::FullNode(root, "ControlButtons");
        pause = &device.scene().CreateObject("GameController").AddComponent<PauseManager>();
        // The builder takes the pause manager, and the canvas that the manager shows and hides
        // exists only once the screen is built, so it is assigned afterwards.
        screen = content::BuildMapScreen(root, buttons, SmallIsland(), *pause);
        pause->mapCanvas = Ref<SceneObject>(screen.canvas);
        player = &device.scene().CreateObject("Player");
        screen.manager->SetPlayer(player);
        device.Frame();
    }

    MapManager& map() { return *screen.manager; }
    RectNode& arrow() { return *map().arrow; }

    SceneObject& OwnBag(Vector3 at) {
        SceneObject& bag = device.scene().CreateObject("Sleeping Bag");
        bag.GetTransform().SetPosition(at);
        // Registration alone makes the bag the player's own as far as the map is concerned; a bare
        // object with a position is enough.
        GameController::RegisterSleepingBag(bag);
        return bag;
    }
    // The icons under the picture that are still there.
    std::vector<SceneObject*> Icons() {
        std::vector<SceneObject*> icons;
        // Counts only the children with the icon's name, which leaves out the arrow under the same
        // parent, and skips icons already marked for destruction.
        for (const auto& child : map().mapParent->GetObject().Children())
            if (child->Name() == content::kHomeIconName && !child->IsDestroyRequested()) icons.push_back(child.get());
        return icons;
    }
    void Open() {
        pause->ShowMap(true);
        device.Frame();
    }
    void Close() {
        pause->ShowMap(false);
        device.Frame();
    }

    // Declared first, so it is built before and destroyed after the members that point into its
    // scene.
    testkit::TestDevice device;
    PauseManager* pause = nullptr;
    content::MapScreen screen;
    SceneObject* player = nullptr;
};

TEST_F(MapTest, TheArrowStandsWhereThePlayerStandsAndTurnsAgainstItsYaw) {
    // One unit of the picture is 3.413 m, with world x going to x and world z to y: 341.3 gives
    // 100 and -682.6 gives -200. That z lies outside the land, so the arrow is not clamped to the
    // picture. A yaw of 90 turns the arrow by -90, since UI angles run the other way.
    player->GetTransform().SetPositionAndRotation(Vector3(341.3f, 20.f, -682.6f), Euler(0.f, 90.f, 0.f));
    Open();
    EXPECT_NEAR(arrow().AnchoredPosition().x, 100.f, 1e-3f);
    EXPECT_NEAR(arrow().AnchoredPosition().y, -200.f, 1e-3f);
    EXPECT_NEAR(arrow().Rotation(), -90.f, 1e-3f);
    // The anchor is the world origin: the picture's corner on this map.
    EXPECT_EQ(arrow().AnchorMin(), Vector2(0.f));
    EXPECT_EQ(arrow().AnchorMax(), Vector2(0.f));
    EXPECT_TRUE(Icons().empty()) << "no sleeping bag, the arrow alone";

    // A snapshot: walking on with the map open moves nothing.
    player->GetTransform().SetPosition(Vector3(0.f));
    device.Frame();
    EXPECT_NEAR(arrow().AnchoredPosition().x, 100.f, 1e-3f);
    Close();
    // Opening again takes the new position: the world origin is the picture's corner, so x is 0.
    Open();
    EXPECT_NEAR(arrow().AnchoredPosition().x, 0.f, 1e-3f);
}

TEST_F(MapTest, EachOwnSleepingBagHasOneHomeIconUnderTheArrow) {
    // The height plays no part: 34.13 and 68.26 give (10, 20), and the second bag gives (200,
    // 100). The icons are expected in the order in which the bags were registered.
    OwnBag(Vector3(34.13f, 3.f, 68.26f));
    OwnBag(Vector3(682.6f, 9.f, 341.3f));
    Open();
    std::vector<SceneObject*> icons = Icons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(map().homeIcons.size(), 2u);
    const Vector2 first = icons[0]->GetComponent<RectNode>()->AnchoredPosition();
    const Vector2 second = icons[1]->GetComponent<RectNode>()->AnchoredPosition();
    EXPECT_NEAR(first.x, 10.f, 1e-3f);
    EXPECT_NEAR(first.y, 20.f, 1e-3f);
    EXPECT_NEAR(second.x, 200.f, 1e-3f);
    EXPECT_NEAR(second.y, 100.f, 1e-3f);
    // Later siblings are drawn over earlier ones, so the arrow has to stay the last child even
    // though the icons are added when the map opens.
    EXPECT_EQ(arrow().GetTransform().GetSiblingIndex(), map().mapParent->GetTransform().ChildCount() - 1)
        << "drawn above the icons";

    Close();
    // Both the objects and the manager's own list are checked, as entries left in the list would
    // point at icons that are gone.
    EXPECT_TRUE(Icons().empty());
    EXPECT_TRUE(map().homeIcons.empty());
    Open();
    EXPECT_EQ(Icons().size(), 2u) << "opened again: two, not four";
}

TEST_F(MapTest, ABagTakenAwayLeavesNoIcon) {
    SceneObject& bag = OwnBag(Vector3(10.f, 0.f, 10.f));
    OwnBag(Vector3(20.f, 0.f, 20.f));
    // Taken off the list while the object still exists; the frame after Destroy then lets the
    // removal take effect before the map opens.
    GameController::UnRegisterSleepingBag(bag);
    device.app.Destroy(bag);
    device.Frame();
    Open();
    EXPECT_EQ(Icons().size(), 1u);
}

} // namespace
} // namespace ew::game::testing
