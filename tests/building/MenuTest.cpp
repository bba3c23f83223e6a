// The building menu: how it opens, picks, closes and hands back the normal controls.
#include "BuildingFixture.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Window.h"

namespace ew::building_test {
namespace {

// Looks at the object's own switch, not its parents'. An empty reference counts as not shown.
bool Shown(const Ref<SceneObject>& o) { return o && o->ActiveSelf(); }

Button& ButtonNamed(Builder& b, const std::string& name) {
    Transform* t = b.screen.root->GetTransform().Find(name);
    EXPECT_NE(t, nullptr) << name;
    return *t->GetObject().GetComponent<Button>();
}

// Attacks with the plan in hand and picks the piece through the menu's buttons.
void PickThroughMenu(BuildingRoom& room, Builder& b, int category, const std::string& piece) {
    // Starts only with the plan in hand, so callers hold it first. A failed assertion leaves just
    // this helper, and the calling test runs on.
    ASSERT_TRUE(b.hub->SelectBuildable.TryStart());
    room.Step();
    // The category comes first because its press brings up the parent that holds its pieces'
    // buttons.
    ButtonNamed(b, content::CategoryButtonName(category)).Press();
    ButtonNamed(b, content::kPieceButtonPrefix + piece).Press();
    room.Step();
}

// Goes through the menu twice, once ending in a pick and once with the close button, because the
// two ways out lead to different controls.
TEST(BuildingMenu, PickingAPieceClosesItAndShowsTheBuildControls) {
    BuildingRoom room;
    Builder& b = room[0];
    game::BuildingMenu& menu = *b.menu;
    // Nothing opens it without a plan in hand.
    EXPECT_FALSE(b.hub->SelectBuildable.TryStart());
    b.Hold("Building Plan", 1);
    ASSERT_TRUE(b.hub->SelectBuildable.TryStart());
    room.Step();
    EXPECT_TRUE(menu.m_Window->IsOpen());
    // The open menu takes over the screen: the normal controls and the hotbar are hidden until it
    // closes.
    EXPECT_FALSE(Shown(menu.ControlButtons));
    EXPECT_FALSE(Shown(menu.Hotbar));
    EXPECT_TRUE(menu.CloseButton->GetObject().ActiveSelf());

    ButtonNamed(b, content::CategoryButtonName(2)).Press();
    // Category numbers start at 1 and the array at 0, so category 2 is m_Categories[1].
    EXPECT_EQ(menu.m_CategoryIndex, 2);
    EXPECT_TRUE(menu.m_Categories[1]->m_PiecesParent->ActiveSelf());
    ButtonNamed(b, content::CategoryButtonName(1)).Press();
    EXPECT_FALSE(menu.m_Categories[1]->m_PiecesParent->ActiveSelf()) << "the walls are hidden again";
    ButtonNamed(b, content::kPieceButtonPrefix + std::string("Foundation")).Press();
    room.Step();
    // Picking ends the choosing activity and closes the window, but the build controls replace the
    // normal ones, which stay hidden until build mode is left.
    EXPECT_FALSE(b.hub->SelectBuildable.Active());
    EXPECT_FALSE(menu.m_Window->IsOpen());
    EXPECT_TRUE(Shown(menu.BuildButtons));
    EXPECT_FALSE(Shown(menu.ControlButtons));
    ASSERT_NE(b.Preview(), nullptr);
    EXPECT_EQ(b.helpers->m_CurrentPrefab->m_PieceName, "Foundation");

    // Exit: the menu again; its close button: the normal controls.
    b.hub->CanShowObjectPreview.Set(false);
    ASSERT_TRUE(b.hub->SelectBuildable.TryStart());
    // Pressed with no step since the menu was reopened, so the button has to be wired up by the
    // opening itself, not by a later frame.
    menu.CloseButton->Press();
    room.Step();
    EXPECT_FALSE(b.hub->SelectBuildable.Active());
    EXPECT_TRUE(Shown(menu.ControlButtons));
    EXPECT_TRUE(Shown(menu.Hotbar));
    EXPECT_FALSE(Shown(menu.BuildButtons));
    // The menu has been opened twice by now. A listener left behind by either opening would pile
    // up, and one press would then run the closing code several times.
    EXPECT_EQ(menu.CloseButton->onClick.ListenerCount(), 0);
}

// Covers the ways out that the player does not take through the menu's own buttons.
TEST(BuildingMenu, OpeningTheInventoryOrDyingBringsBackTheNormalControls) {
    struct Case {
        const char* name;
        bool pickFirst; // the build controls are on screen rather than the menu
        bool die;       // else the inventory opens
    };
    const Case cases[] = {
        {"inventory over the menu", false, false},
        {"death in the menu", false, true},
        {"death in build mode", true, true},
    };
    for (const Case& c : cases) {
        // A fresh room per case, so a dead player or an open inventory does not carry over into
        // the next one.
        BuildingRoom room;
        Builder& b = room[0];
        b.Hold("Building Plan", 1);
        if (c.pickFirst) PickThroughMenu(room, b, 1, "Foundation");
        else ASSERT_TRUE(b.hub->SelectBuildable.TryStart()) << c.name;
        room.Step();
        if (c.die) b.hub->Death.Send();
        else b.screen.inventory->SetState.Try(game::ET::InventoryState::Normal);
        room.Step(2);
        game::BuildingMenu& menu = *b.menu;
        // In the build mode case choosing was already over after the pick, so the build buttons
        // below are the check that tells there.
        EXPECT_FALSE(b.hub->SelectBuildable.Active()) << c.name;
        EXPECT_FALSE(menu.m_Window->IsOpen()) << c.name;
        EXPECT_FALSE(Shown(menu.BuildButtons)) << c.name;
        // Left unchecked for the inventory, which is a screen of its own and still open at this
        // point.
        if (c.die) {
            EXPECT_TRUE(Shown(menu.ControlButtons)) << c.name;
            EXPECT_TRUE(Shown(menu.Hotbar)) << c.name;
        }
    }
}

TEST(BuildingMenu, ThePlanRemembersTheLastPiece) {
    BuildingRoom room;
    Builder& b = room[0];
    b.Hold("Building Plan", 1);
    PickThroughMenu(room, b, 2, "Window");
    ASSERT_NE(b.Preview(), nullptr);
    // Hands empty: no preview. The plan again: the window once more.
    b.screen.hotbar->TrySelectSlot(3);
    room.Step();
    EXPECT_EQ(b.Preview(), nullptr);
    b.screen.hotbar->TrySelectSlot(0);
    room.Step();
    ASSERT_NE(b.Preview(), nullptr);
    // Neither the menu nor the selected piece was touched since the pick; taking the plan in hand
    // is enough to bring the window back.
    EXPECT_EQ(b.helpers->m_CurrentPrefab->m_PieceName, "Window");
}

} // namespace
} // namespace ew::building_test
