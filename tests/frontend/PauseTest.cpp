// The pause, map and players-list buttons of the game screen in the game itself: while one of
// their screens is open the view stands still and the on-screen controls are hidden.
#include "content/bot/BotScreens.h"
#include "content/bot/PlayerBot.h"
#include "content/screens/MapScreen.h"
#include "content/screens/PauseScreen.h"
#include "content/screens/PlayersScreen.h"
#include "game/frontend/MapManager.h"
#include "game/player/MouseLook.h"
#include "slice/SliceFixture.h"

#include <gtest/gtest.h>

namespace ew::slice {
namespace {

// Plays the game with one player and works its pause, map and players-list buttons by touch. A
// test taps a button, then checks three things that go together: the screen is shown, the
// on-screen controls are hidden and the look is locked. Closing the screen has to undo all of
// them. DragAcross measures how far a finger turns the view, so the lock is tested by its effect
// as well as by its flag. The last test lets the bot go through the map and pause screens by
// itself.
class PauseInGame : public ::testing::Test {
public:
    PauseInGame() : s(1), ui(s.Device(0)) {}

    // The entry is done here and not in the constructor because the ASSERT macros return from the
    // function they fail in, which a constructor does not allow.
    void SetUp() override {
        ASSERT_TRUE(s.Enter(0));
        s.room.StepSeconds(2.f); // down from the spawn point
        ASSERT_TRUE(Controls());
    }

    // An object that cannot be found counts as not shown, and one under an inactive parent does
    // too.
    bool Shown(const char* name) {
        SceneObject* o = ui.Find(name);
        return o && o->ActiveInHierarchy();
    }
    bool Controls() { return Shown("ControlButtons"); }
    void Tap(const char* name) {
        EXPECT_TRUE(ui.Tap(name)) << name;
        // Gives the game time to act on the tap before the test looks at the result.
        s.room.Step(2);
    }
    // Looked up through the local player at each call, so it is that of the player's present body.
    game::MouseLook& Look() { return *s.Local(0)->mouseLook; }
    // A finger drag across the middle of the screen, where the look area lies when it is shown.
    Vector2 DragAcross() {
        const Vector2 before = Look().LookAngles();
        UiDriver finger = s.Finger(0, 4);
        const Vector2 from = GetUi(s.Device(0)).ScreenSize() * Vector2(0.55f, 0.62f);
        finger.Press(from);
        s.room.Step(1);
        // Ten moves of 18 units, 180 in all, with a step after each so that the game sees a drag
        // and not a single jump.
        for (int i = 1; i <= 10; ++i) {
            finger.MoveTo(from + Vector2(18.f * static_cast<float>(i), 0.f));
            s.room.Step(1);
        }
        finger.Release();
        s.room.Step(2);
        // The change in both look angles; a sideways drag shows in y, which is what the tests
        // read.
        return Look().LookAngles() - before;
    }

    // Declared before the driver, which is built from this room's device.
    SliceRoom s;
    UiDriver ui;
};

TEST_F(PauseInGame, PausedTheViewStandsStillAndTheControlsAreHidden) {
    // Shows first that the drag does reach the look area. Without this the zero further down could
    // just as well come from a finger that missed it.
    ASSERT_GT(std::fabs(DragAcross().y), 1.f) << "the drag turns the view while playing";

    Tap(content::kPauseButtonName);
    EXPECT_TRUE(Shown(content::kPauseScreenName));
    EXPECT_FALSE(Controls());
    EXPECT_TRUE(Look().lockState);
    EXPECT_FLOAT_EQ(DragAcross().y, 0.f);
    // Read after the drag, so the finger must not have set the player walking either.
    EXPECT_EQ(s.Local(0)->Player()->MovementInput.Get(), Vector2(0.f));

    Tap(content::kResumeButtonName);
    EXPECT_FALSE(Shown(content::kPauseScreenName));
    EXPECT_TRUE(Controls());
    EXPECT_FALSE(Look().lockState);
    EXPECT_GT(std::fabs(DragAcross().y), 1.f);
}

TEST_F(PauseInGame, TheMapOpensOnThePlayerAndPausesUntilClosed) {
    Tap(content::kMapButtonName);
    ASSERT_TRUE(Shown(content::kMapScreenName));
    EXPECT_FALSE(Controls());
    EXPECT_TRUE(Look().lockState);
    auto* map = ui.Find<game::MapManager>(content::kMapScreenName);
    ASSERT_NE(map, nullptr);
    // Compared with the arrow placed when the map opened. The tolerance of 0.01 units is about 3
    // cm on the ground, so the player must not have moved noticeably since.
    const Vector3 at = s.Local(0)->GetTransform().Position();
    const Vector2 drawn = map->arrow->AnchoredPosition();
    EXPECT_NEAR(drawn.x, at.x / 3.413f, 0.01f);
    EXPECT_NEAR(drawn.y, at.z / 3.413f, 0.01f);
    // The same finger path that turns the view in play must do nothing over the open map.
    EXPECT_FLOAT_EQ(DragAcross().y, 0.f);

    Tap(content::kMapCloseName);
    EXPECT_FALSE(Shown(content::kMapScreenName));
    EXPECT_TRUE(Controls());
    EXPECT_FALSE(Look().lockState);
}

TEST_F(PauseInGame, ThePlayersListPausesWhileItIsOpen) {
    Tap(content::kPlayersButtonName);
    ASSERT_TRUE(Shown(content::kPlayersPanelName));
    EXPECT_FALSE(Controls());
    EXPECT_TRUE(Look().lockState);
    Tap("Players Close");
    EXPECT_FALSE(Shown(content::kPlayersPanelName));
    EXPECT_TRUE(Controls());
    EXPECT_FALSE(Look().lockState);
}

TEST_F(PauseInGame, LeavingFromThePauseScreenGoesBackToTheMenu) {
    Tap(content::kPauseButtonName);
    Tap(content::kLeaveButtonName);
    // The change of scene need not be finished when the tap returns, so the test steps on until
    // the menu is the active scene.
    EXPECT_TRUE(s.StepUntil([&] { return s.Device(0).Scenes().ActiveSceneIndex() == content::kMenuSceneIndex; }));
}

TEST(BotInGame, LooksAtTheMapAndPausesOnceThroughTheButtons) {
    SliceRoom s(1);
    // Started before the room is entered, so the bot is already there when play begins.
    content::PlayerBot& bot = content::StartPlayerBot(s.Device(0), 5);
    auto* screens = bot.GetComponent<content::BotScreens>();
    ASSERT_NE(screens, nullptr);
    ASSERT_TRUE(s.Enter(0));
    UiDriver ui(s.Device(0));
    bool mapSeen = false, pauseSeen = false;
    auto shown = [&](const char* name) {
        SceneObject* o = ui.Find(name);
        return o && o->ActiveInHierarchy();
    };
    EXPECT_TRUE(s.StepUntil(
        [&] {
            // The screens are open only for a while, so each sighting is latched on the way; by
            // the time the bot is done both are closed again.
            mapSeen = mapSeen || shown(content::kMapScreenName);
            pauseSeen = pauseSeen || shown(content::kPauseScreenName);
            return screens->CurrentStep() == content::BotScreens::Step::Done;
        },
        60.f));
    EXPECT_EQ(screens->GaveUp(), "");
    EXPECT_TRUE(mapSeen);
    EXPECT_TRUE(pauseSeen);
    // Exactly one each: the bot must not open a screen again after it has closed it.
    EXPECT_EQ(screens->MapsOpened(), 1);
    EXPECT_EQ(screens->Pauses(), 1);
    EXPECT_TRUE(shown("ControlButtons")) << "the bot leaves the game playable";
    EXPECT_FALSE(s.Local(0)->mouseLook->lockState);
}

} // namespace
} // namespace ew::slice
