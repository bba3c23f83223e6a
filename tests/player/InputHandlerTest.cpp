// The input handler: what each frame of stick and look input, and each on-screen button, asks of
// the local player's hub.
#include "player/InputFixture.h"

#include <cmath>

namespace ew::game::inputtest {
namespace {

using Requests = std::vector<std::string>;

// ---- per-frame input ----

struct RunCase {
    const char* name;
    Vector2 stick;
    bool runHeld;
    bool grounded;
    // Expected MovementInput after one frame. While run is held, y is 1 whatever the stick says,
    // but x keeps the stick's value, so {0.3, -1} becomes {0.3, 1}.
    Vector2 movement;
    // Kept apart from movement because the last row needs both: in the air the input is still
    // turned forward, yet Run does not start.
    bool running;
};

// Each row gets its own rig, so a Run left active by one row cannot satisfy the next. The extra
// start tryer reads MovementInput at the moment Run is tried, which makes order within the frame
// part of the test: if the handler tried Run before writing the forced y of 1, the row with the
// stick at -1 would be refused.
TEST(InputHandlerTest, RunningIsStraightAheadWhateverTheStickAndOnlyFromTheGround) {
    const RunCase cases[] = {
        {"walking backwards", {0.3f, -1.f}, false, true, {0.3f, -1.f}, false},
        {"run held, stick backwards", {0.3f, -1.f}, true, true, {0.3f, 1.f}, true},
        {"run held, stick still", {0.f, 0.f}, true, true, {0.f, 1.f}, true},
        {"run held in the air", {0.f, -0.5f}, true, false, {0.f, 1.f}, false},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputRig rig;
        // Like the motor's: running needs the stick forward at the moment it is asked.
        rig.player->Run.AddStartTryer(Tryer<>(*rig.player, [&rig] { return rig.player->MovementInput.Get().y > 0.f; }));
        // Set before the frame, since the handler decides about running while the frame runs. Only
        // the last row sets false here.
        rig.player->IsGrounded.Set(c.grounded);
        rig.Stick(c.stick.x, c.stick.y);
        rig.handler->RunAction(c.runHeld);
        rig.Frame();
        EXPECT_FLOAT_EQ(rig.player->MovementInput.Get().x, c.movement.x);
        EXPECT_FLOAT_EQ(rig.player->MovementInput.Get().y, c.movement.y);
        EXPECT_EQ(rig.player->Run.Active(), c.running);
    }
}

// The stick is held fully back throughout, so the sign of y shows who controls it: 1 while run is
// held, -1 once it is released.
TEST(InputHandlerTest, LettingGoOfRunStopsRunningInTheSameFrameAndTheStickCountsAgain) {
    InputRig rig;
    rig.Stick(0.f, -1.f);
    rig.handler->RunAction(true);
    // Three frames with run held must leave exactly one Run.Start in the log, so the handler has
    // to look at Run's state before trying it.
    rig.Frame(3);
    ASSERT_TRUE(rig.player->Run.Active());
    // Once running, it is not asked again every frame.
    EXPECT_EQ(rig.TakeRequests(), (Requests{"Run.Start"}));

    rig.handler->RunAction(false);
    rig.Frame();
    EXPECT_FALSE(rig.player->Run.Active());
    // Run.Stopped is written by a stop listener, not a tryer, so it shows that the stop took place
    // rather than that it was asked for.
    EXPECT_EQ(rig.TakeRequests(), (Requests{"Run.Stopped"}));
    EXPECT_FLOAT_EQ(rig.player->MovementInput.Get().y, -1.f);
}

// The held flag outlives a refusal: two refused frames give two requests, and the third frame
// starts Run without a second RunAction call.
TEST(InputHandlerTest, RunRefusedByTheMotorIsAskedAgainNextFrame) {
    InputRig rig;
    rig.allowRun = false;
    rig.handler->RunAction(true);
    rig.Frame(2);
    EXPECT_EQ(rig.TakeRequests(), (Requests{"Run.Start", "Run.Start"}));
    rig.allowRun = true;
    rig.Frame();
    EXPECT_TRUE(rig.player->Run.Active());
}

// One way of locking the input per row. Exactly one flag is true in each, so a failure points at
// the condition that broke.
struct LockCase {
    const char* name;
    bool inventoryOpen;
    bool buildingSelection;
};

TEST(InputHandlerTest, OpenInventoryOrBuildingSelectionZeroesInputAndTheCameraStaysPut) {
    const LockCase cases[] = {
        {"inventory open", true, false},
        {"building selection open", false, true},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputRig rig({.inventory = true});
        rig.Stick(0.5f, 0.5f);
        rig.LookFrame(4.f, 2.f);
        rig.LookFrame(4.f, 2.f);
        // Both values must be nonzero before the lock. Otherwise the zero checks and the unchanged
        // angles below would also hold for a rig in which looking never worked.
        ASSERT_NE(rig.player->LookInput.Get(), Vector2(0.f));
        ASSERT_NE(rig.mouseLook->LookAngles(), Vector2(0.f));

        if (c.inventoryOpen) rig.inventory->SetState.Try(ET::InventoryState::Normal);
        if (c.buildingSelection) rig.player->SelectBuildable.ForceStart();
        rig.Frame(); // the look locks the view at the end of this frame
        // The reference angles are taken after the locking frame, because the look may still turn
        // during it. Taken earlier, they could differ from the final ones for a harmless reason.
        Vector2 angles = rig.mouseLook->LookAngles();
        Quaternion body = rig.playerObject->GetTransform().LocalRotation();
        for (int i = 0; i < 5; ++i) rig.LookFrame(4.f, 2.f);

        // The stick still holds {0.5, 0.5} and every frame of the loop added a drag, so zeros here
        // come from the handler suppressing live input, not from input that ran out.
        EXPECT_EQ(rig.player->MovementInput.Get(), Vector2(0.f));
        EXPECT_EQ(rig.player->LookInput.Get(), Vector2(0.f));
        EXPECT_TRUE(rig.player->ViewLocked.Get());
        EXPECT_EQ(rig.mouseLook->LookAngles(), angles);
        // The body is compared as well as the look angles, since MouseLook is given both a look
        // root and a player root.
        EXPECT_EQ(rig.playerObject->GetTransform().LocalRotation(), body);
    }
}

TEST(InputHandlerTest, LookInputIsTheRawDragTimesTheStoredSensitivity) {
    struct Case {
        // No value means the preference is never written, which is a different case from a stored
        // 0.
        std::optional<float> stored;
        Vector2 expected;
    };
    // Absent reads 0: no look input at all until the settings screen writes a value.
    const Case cases[] = {{std::nullopt, {0.f, 0.f}}, {1.f, {3.f, -2.f}}, {2.5f, {7.5f, -5.f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        // The value goes in through the options because the preference has to exist before the
        // handler is created; the rig writes it first.
        InputRig rig({.sensitivity = c.stored});
        EXPECT_FLOAT_EQ(rig.handler->sensitivity, c.stored.value_or(0.f));
        rig.LookFrame(3.f, -2.f);
        // The drag {3, -2} at a stored 2.5 gives {7.5, -5}. These products are exact in float, so
        // plain equality is enough.
        EXPECT_EQ(rig.player->LookInput.Get(), c.expected);
    }
}

TEST(InputHandlerTest, RotateAxisTriesRotationOnlyWhenNotZeroAndScrollIsWrittenEveryFrame) {
    InputRig rig;
    rig.Frame();
    EXPECT_EQ(rig.TakeRequests(), Requests{});

    // Q is the negative key of the Rotate Object axis, hence the -1 below. Both sides format the
    // number with std::to_string, so the strings match digit for digit.
    rig.input().PressKey(Key::Q);
    rig.input().ScrollMouse(2.f);
    rig.Frame();
    EXPECT_EQ(rig.TakeRequests(), (Requests{"RotateObject " + std::to_string(-1.f)}));
    EXPECT_FLOAT_EQ(rig.player->ScrollValue.Get(), 0.2f); // two notches at the engine axis' 0.1

    // Both keys cancel out; the scroll of one frame is gone the next.
    rig.input().PressKey(Key::E);
    // Q was never released, so this frame sees both keys: +1 and -1 add up to 0 and no rotation is
    // tried.
    rig.Frame();
    EXPECT_EQ(rig.TakeRequests(), Requests{});
    EXPECT_FLOAT_EQ(rig.player->ScrollValue.Get(), 0.f);
}

// The counterpart to the locked movement and look: the open inventory must not hold back these
// two. E gives +1, and one notch the other way gives -1 * 0.1 = -0.1.
TEST(InputHandlerTest, ScrollAndRotationStillWorkWhileTheInventoryIsOpen) {
    InputRig rig({.inventory = true});
    rig.inventory->SetState.Try(ET::InventoryState::Normal);
    rig.input().PressKey(Key::E);
    rig.input().ScrollMouse(-1.f);
    rig.Frame();
    EXPECT_EQ(rig.TakeRequests(), (Requests{"RotateObject " + std::to_string(1.f)}));
    EXPECT_FLOAT_EQ(rig.player->ScrollValue.Get(), -0.1f);
}

TEST(InputHandlerTest, WithoutAnInputManagerTheHandlerDisablesItselfAndWritesNothing) {
    InputRig rig({.inputManager = false});
    // The rig's constructor has already created the handler and given it a player, so having a hub
    // does not keep it enabled when there is no input manager.
    EXPECT_FALSE(rig.handler->Enabled());
    rig.Stick(1.f, 1.f);
    rig.handler->RunAction(true);
    rig.LookFrame(5.f, 5.f);
    EXPECT_EQ(rig.player->MovementInput.Get(), Vector2(0.f));
    EXPECT_EQ(rig.player->LookInput.Get(), Vector2(0.f));
    EXPECT_FALSE(rig.player->Run.Active());
}

// ---- attack and building ----

TEST(InputHandlerTest, AttackWithAPreviewShownPlacesThePieceAndAlsoAttacks) {
    InputRig rig;
    rig.player->CanShowObjectPreview.Set(true);
    rig.handler->AttackAction(true);
    // The order matters: attack first, then placement, then the building menu. The menu is refused
    // by the rig's default answer, which is why the press still counts as a held attack below.
    EXPECT_EQ(rig.TakeRequests(), (Requests{"AttackOnce", "PlaceObject", "SelectBuildable.Start"}));
    // A successful placement hides the preview.
    EXPECT_FALSE(rig.player->CanShowObjectPreview.Get());
    EXPECT_TRUE(rig.handler->attack);

    // A held attack asks once per frame, so two frames give two requests. AttackOnce does not come
    // back, as it belongs to the press alone.
    rig.Frame(2);
    EXPECT_EQ(rig.TakeRequests(), (Requests{"AttackContinuously", "AttackContinuously"}));
    rig.handler->AttackAction(false);
    EXPECT_FALSE(rig.handler->attack);
    rig.Frame();
    EXPECT_EQ(rig.TakeRequests(), Requests{});
}

TEST(InputHandlerTest, AttackPressCases) {
    struct Case {
        const char* name;
        bool preview;
        bool allowPlace;
        bool allowBuildMenu;
        Requests requests;
        bool previewAfter;
        // Expected handler->attack after the press. It is false only in the row where the building
        // menu opens, so that press does not go on attacking in later frames.
        bool attackHeld;
    };
    const Case cases[] = {
        {"no preview", false, true, false, {"AttackOnce", "SelectBuildable.Start"}, false, true},
        {"placement refused keeps the preview", true, false, false,
         {"AttackOnce", "PlaceObject", "SelectBuildable.Start"}, true, true},
        {"press opens the building menu: not an attack held", false, true, true,
         {"AttackOnce", "SelectBuildable.Start"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputRig rig;
        rig.allowPlace = c.allowPlace;
        rig.allowBuildMenu = c.allowBuildMenu;
        rig.player->CanShowObjectPreview.Set(c.preview);
        rig.handler->AttackAction(true);
        EXPECT_EQ(rig.TakeRequests(), c.requests);
        EXPECT_EQ(rig.player->CanShowObjectPreview.Get(), c.previewAfter);
        EXPECT_EQ(rig.handler->attack, c.attackHeld);
        EXPECT_EQ(rig.player->SelectBuildable.Active(), c.allowBuildMenu);
    }
}

// The first press only shows the preview and must send no request. The second places, the success
// listener hides the preview, and the handler then shows it again, so the final true depends on
// showing it after the try.
TEST(InputHandlerTest, PlaceButtonShowsThePreviewFirstAndPlacesOnTheNextPress) {
    InputRig rig;
    rig.handler->PlaceObject();
    EXPECT_EQ(rig.TakeRequests(), Requests{});
    EXPECT_TRUE(rig.player->CanShowObjectPreview.Get());

    rig.handler->PlaceObject();
    EXPECT_EQ(rig.TakeRequests(), (Requests{"PlaceObject"}));
    // Placed (the listener hid it), then shown again for the next piece.
    EXPECT_TRUE(rig.player->CanShowObjectPreview.Get());
}

TEST(InputHandlerTest, PlacementByAnyoneHidesThePreview) {
    InputRig rig;
    rig.player->CanShowObjectPreview.Set(true);
    // Tried straight on the hub, bypassing the handler's own methods, so only a listener on
    // PlaceObject can hide the preview.
    rig.player->PlaceObject.Try();
    EXPECT_FALSE(rig.player->CanShowObjectPreview.Get());

    // Handed the same hub again (a second spawn call), one listener still does the job.
    rig.handler->SetPlayer(*rig.player);
    // The rig's constructor made the first SetPlayer call, and the fixture adds no listener of its
    // own to PlaceObject, so a second subscription would show up here as 2.
    EXPECT_EQ(rig.player->PlaceObject.ListenerCount(), 1u);
}

TEST(InputHandlerTest, ExitBuildModeHidesThePreviewAndAsksForTheBuildingMenu) {
    InputRig rig;
    rig.allowBuildMenu = true;
    rig.player->CanShowObjectPreview.Set(true);
    rig.handler->ExitBuildMode();
    EXPECT_FALSE(rig.player->CanShowObjectPreview.Get());
    EXPECT_EQ(rig.TakeRequests(), (Requests{"SelectBuildable.Start"}));
    EXPECT_TRUE(rig.player->SelectBuildable.Active());
}

// ---- the other buttons ----

TEST(InputHandlerTest, ToggleButtonsStartWhatIsOffAndStopWhatIsOn) {
    InputRig rig;
    rig.handler->CrouchAction();
    EXPECT_TRUE(rig.player->Crouch.Active());
    rig.handler->CrouchAction();
    EXPECT_FALSE(rig.player->Crouch.Active());
    EXPECT_EQ(rig.TakeRequests(), (Requests{"Crouch.Start", "Crouch.Stop"}));

    rig.handler->AimAction();
    EXPECT_TRUE(rig.player->Aim.Active());
    // Aim is forced off: nobody is asked.
    rig.handler->AimAction();
    EXPECT_FALSE(rig.player->Aim.Active());
    EXPECT_EQ(rig.TakeRequests(), (Requests{"Aim.Start", "Aim.Stopped"}));

    rig.handler->JumpAction();
    EXPECT_EQ(rig.TakeRequests(), (Requests{"Jump.Start"}));
}

TEST(InputHandlerTest, InteractTriesOnceOnPressAndFollowsTheHold) {
    InputRig rig;
    rig.handler->InteractAction(true);
    // The fixture logs InteractOnce through a listener, leaving the tryer in place. The hold is a
    // plain value on the hub, so releasing it changes the value and logs nothing.
    EXPECT_EQ(rig.TakeRequests(), (Requests{"InteractOnce"}));
    EXPECT_TRUE(rig.player->InteractContinuously.Get());
    rig.handler->InteractAction(false);
    EXPECT_EQ(rig.TakeRequests(), Requests{});
    EXPECT_FALSE(rig.player->InteractContinuously.Get());
}

TEST(InputHandlerTest, InventoryButtonOpensWhenClosedAndClosesAnyOtherState) {
    InputRig rig({.inventory = true});
    rig.handler->InventoryAction();
    EXPECT_EQ(rig.inventory->State.Get(), ET::InventoryState::Normal);
    rig.handler->InventoryAction();
    EXPECT_EQ(rig.inventory->State.Get(), ET::InventoryState::Closed);
    // Furnace is set directly, as the button itself only opens Normal. Closing it shows that the
    // button tests for closed or not closed, rather than for Normal.
    rig.inventory->SetState.Try(ET::InventoryState::Furnace);
    rig.handler->InventoryAction();
    EXPECT_EQ(rig.inventory->State.Get(), ET::InventoryState::Closed);
}

TEST(InputHandlerTest, ActionsBeforeAnyPlayerDoNothing) {
    InputRig rig;
    // This handler never gets SetPlayer. The rig's own handler keeps its hub, so the checks at the
    // end also show that nothing from the spare reached that player.
    PlayerInputHandler& spare = rig.scene().CreateObject("Spare Handler").AddComponent<PlayerInputHandler>();
    spare.AttackAction(true);
    spare.InteractAction(true);
    spare.CrouchAction();
    spare.AimAction();
    spare.PlaceObject();
    spare.ExitBuildMode();
    spare.JumpAction();
    rig.Frame();
    EXPECT_EQ(rig.TakeRequests(), Requests{});
    EXPECT_FALSE(rig.player->CanShowObjectPreview.Get());
}

TEST(InputHandlerTest, AttackAndRunHeldSurviveARespawn) {
    InputRig rig;
    rig.handler->RunAction(true);
    rig.handler->AttackAction(true);
    // Drops what the presses asked of the first hub; only the new hub's requests matter from here.
    rig.TakeRequests();

    SceneObject& next = rig.scene().CreateObject("Player 2");
    PlayerEventHandler& hub = next.AddComponent<PlayerEventHandler>();
    std::vector<std::string> seen;
    // The new hub has none of the fixture's recorders, so the test installs its own for the two
    // requests that follow from held buttons.
    hub.AttackContinuously.SetTryer(Tryer<>(hub, [&] {
        seen.push_back("AttackContinuously");
        return true;
    }));
    hub.Run.AddStartTryer(Tryer<>(hub, [&] {
        seen.push_back("Run.Start");
        return true;
    }));
    // The old player is gone before the new hub is handed over, so SetPlayer has to cope with a
    // previous hub that was already destroyed.
    rig.app.Destroy(*rig.playerObject);
    rig.handler->SetPlayer(hub);
    rig.Frame();
    // Neither action is pressed again, so both requests come from flags the handler itself keeps.
    // The frame handles attack before run.
    EXPECT_EQ(seen, (Requests{"AttackContinuously", "Run.Start"}));
    EXPECT_FLOAT_EQ(hub.MovementInput.Get().y, 1.f);
}

// ---- on-screen buttons ----

class InputButtonsTest : public ::testing::Test {
protected:
    InputButtonsTest() {
        canvasObject = &rig.scene().CreateObject("Controls");
        // The same size as the rig's screen, so one canvas unit is one pixel and the distances in
        // the stick and drag tests need no scaling.
        canvasObject->AddComponent<Canvas>().SetReferenceResolution({1280.f, 720.f});
        // Behind everything: the look area over the whole screen; then the stick, bottom left.
        SceneObject& look = rig.scene().CreateObject("Look Area", canvasObject);
        RectNode& lookNode = EnsureRectNode(look);
        lookNode.SetAnchorMin({0.f, 0.f});
        lookNode.SetAnchorMax({1.f, 1.f});
        lookNode.SetSizeDelta({0.f, 0.f});
        look.AddComponent<Image>().SetSprite("");
        look.AddComponent<OnScreenLookArea>().SetSensitivity(0.1f);
        SceneObject& stick = rig.scene().CreateObject("Stick", canvasObject);
        RectNode& stickNode = EnsureRectNode(stick);
        stickNode.SetAnchoredPosition({-450.f, 150.f});
        stickNode.SetSizeDelta({200.f, 200.f});
        stick.AddComponent<Image>().SetSprite("Stick");
        stick.AddComponent<OnScreenStick>().SetRadius(100.f);
        const char* names[] = {"Inventory", "Interact", "Jump", "Run", "Crouch", "Attack", "PlaceObject", "ExitBuildMode", "Aim", "Map"};
        // Ten buttons 90 wide, spaced 120 apart, leave gaps of 30. Their centers run from -580 to
        // -580 + 9 * 120 = 500, so no tap can land on a neighbor.
        float x = -580.f;
        for (const char* name : names) {
            SceneObject& o = rig.scene().CreateObject(std::string(name) + " Button", canvasObject);
            RectNode& node = EnsureRectNode(o);
            node.SetAnchoredPosition({x, -300.f});
            node.SetSizeDelta({90.f, 90.f});
            o.AddComponent<Image>().SetSprite(name);
            o.AddComponent<OnScreenButton>().SetButtonName(name);
            x += 120.f;
        }
    }

    // Declared before the driver, which is built from rig.app; members are initialized in
    // declaration order.
    InputRig rig{{.inventory = true}};
    UiDriver driver{rig.app};
    SceneObject* canvasObject = nullptr;
};

TEST_F(InputButtonsTest, EveryButtonWithAnActionIsBoundOnceAndDrivesItsAction) {
    EXPECT_EQ(rig.handler->BindButtons(*canvasObject), 9); // "Map" has no action here
    // The count covers new bindings only. A second binding would make each tap below send its
    // request twice.
    EXPECT_EQ(rig.handler->BindButtons(*canvasObject), 0);

    ASSERT_TRUE(driver.Tap("Jump Button"));
    ASSERT_TRUE(driver.Tap("Crouch Button"));
    ASSERT_TRUE(driver.Tap("Aim Button"));
    EXPECT_EQ(rig.TakeRequests(), (Requests{"Jump.Start", "Crouch.Start", "Aim.Start"}));

    ASSERT_TRUE(driver.Press("Attack Button"));
    EXPECT_EQ(rig.TakeRequests(), (Requests{"AttackOnce", "SelectBuildable.Start"}));
    rig.Frame();
    // Released between the two frames, so just the first one adds AttackContinuously.
    driver.Release();
    rig.Frame();
    EXPECT_EQ(rig.TakeRequests(), (Requests{"AttackContinuously"}));

    ASSERT_TRUE(driver.Press("Interact Button"));
    EXPECT_TRUE(rig.player->InteractContinuously.Get());
    driver.Release();
    EXPECT_FALSE(rig.player->InteractContinuously.Get());
    EXPECT_EQ(rig.TakeRequests(), (Requests{"InteractOnce"}));

    rig.Stick(0.f, -1.f);
    ASSERT_TRUE(driver.Press("Run Button"));
    rig.Frame();
    EXPECT_TRUE(rig.player->Run.Active());
    EXPECT_FLOAT_EQ(rig.player->MovementInput.Get().y, 1.f);
    driver.Release();
    rig.Frame();
    EXPECT_FALSE(rig.player->Run.Active());
    // Clears the run requests so that the check after the building taps sees those alone.
    rig.TakeRequests();

    ASSERT_TRUE(driver.Tap("PlaceObject Button"));
    EXPECT_TRUE(rig.player->CanShowObjectPreview.Get());
    ASSERT_TRUE(driver.Tap("ExitBuildMode Button"));
    EXPECT_FALSE(rig.player->CanShowObjectPreview.Get());
    EXPECT_EQ(rig.TakeRequests(), (Requests{"SelectBuildable.Start"}));

    ASSERT_TRUE(driver.Tap("Inventory Button"));
    EXPECT_FALSE(rig.inventory->IsClosed());
}

TEST_F(InputButtonsTest, TheStickMovesAndTheLookAreaLooksThroughTheNamedAxes) {
    SceneObject* stick = driver.Find("Stick");
    ASSERT_NE(stick, nullptr);
    Vector2 center = driver.CenterOf(*stick);
    driver.Press(center);
    driver.MoveTo(center + Vector2(50.f, -100.f)); // past the rim: full deflection toward the finger
    rig.Frame();
    // The finger is sqrt(50² + 100²), about 111.8 pixels from the center and past the radius of
    // 100, so the result is the unit direction: about 0.447 and -0.894.
    EXPECT_NEAR(rig.player->MovementInput.Get().x, 50.f / std::sqrt(12500.f), 1e-4f);
    EXPECT_NEAR(rig.player->MovementInput.Get().y, -100.f / std::sqrt(12500.f), 1e-4f);
    driver.Release();
    rig.Frame();
    EXPECT_EQ(rig.player->MovementInput.Get(), Vector2(0.f));

    // A drag of 20 by 10 pixels at 0.1 axis units per pixel, for the frame it happened in.
    driver.Press(Vector2(640.f, 600.f));
    driver.MoveTo(Vector2(660.f, 610.f));
    rig.Frame();
    EXPECT_NEAR(rig.player->LookInput.Get().x, 2.f, 1e-4f);
    EXPECT_NEAR(rig.player->LookInput.Get().y, 1.f, 1e-4f);
    // The finger is still down but has not moved, so the look must fall to zero without a release.
    rig.Frame();
    EXPECT_EQ(rig.player->LookInput.Get(), Vector2(0.f));
    driver.Release();
}

TEST_F(InputButtonsTest, BoundButtonsDoNothingWhileTheHandlerIsDisabledOrAfterItIsGone) {
    rig.handler->BindButtons(*canvasObject);
    // The listeners stay bound while the handler is disabled, and enabling it again is enough to
    // make the same button work.
    rig.handler->SetEnabled(false);
    driver.Tap("Jump Button");
    EXPECT_EQ(rig.TakeRequests(), Requests{});
    rig.handler->SetEnabled(true);
    driver.Tap("Jump Button");
    EXPECT_EQ(rig.TakeRequests(), (Requests{"Jump.Start"}));

    auto* jump = driver.Find<OnScreenButton>("Jump Button");
    ASSERT_NE(jump, nullptr);
    // Compared as a difference, so the test does not depend on what else listens to the button.
    int listeners = jump->onPress.ListenerCount();
    rig.app.Destroy(rig.handler->GetObject());
    rig.Frame();
    EXPECT_EQ(jump->onPress.ListenerCount(), listeners - 1);
    driver.Tap("Jump Button");
    // Jump is still active from the earlier tap, which alone could keep a new one silent. Stopping
    // it makes the last tap a real check that nobody is listening.
    rig.player->Jump.ForceStop();
    driver.Tap("Jump Button");
    EXPECT_EQ(rig.TakeRequests(), Requests{});
}

} // namespace
} // namespace ew::game::inputtest
