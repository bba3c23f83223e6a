/*
 * Feeds raw keyboard, text, mouse, touch and on-screen input into Input and checks what game code
 * reads back from it. Events set between frames are readable at once, and the next device.Frame()
 * still shows them to components before the one-frame edges, typed text and movement deltas are
 * cleared. Held keys and virtual values stay until they are released. Checks that depend on a
 * component's view go through a Probe; the others ask input() directly between frames. The queue
 * test builds its own device, because the fixture's interface would take the pointer events it
 * needs to pile up.
 */
#include "UiFixture.h"

namespace ew::uitest {
namespace {

using InputTest = UiTest;

// The probe samples inside Update, so each entry is what a component sees in that frame, not what
// is left afterwards.
TEST_F(InputTest, KeysAreDownForOneFrameHeldUntilReleasedAndUpForOneFrame) {
    struct Seen { bool down, held, up; std::string text; bool back; };
    std::vector<Seen> seen;
    device.scene().CreateObject("Probe").AddComponent<Probe>().onUpdate = [&] {
        Input& in = input();
        seen.push_back({in.GetKeyDown(Key::E), in.GetKey(Key::E), in.GetKeyUp(Key::E), in.InputString(), in.BackKeyDown()});
    };
    input().PressKey(Key::E);
    input().TypeText("ab");
    device.Frame();
    device.Frame();
    // Both happen between the second and third Update, so the third sample has E's up edge and
    // Escape's down edge together.
    input().ReleaseKey(Key::E);
    driver.PressKey(Key::Escape);
    device.Frame();
    device.Frame();
    device.Frame();

    // Must hold before expect() runs, since it indexes seen without a bounds check.
    ASSERT_EQ(seen.size(), 5u);
    auto expect = [&](int frame, bool down, bool held, bool up, const char* text, bool back) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(seen[frame].down, down);
        EXPECT_EQ(seen[frame].held, held);
        EXPECT_EQ(seen[frame].up, up);
        EXPECT_EQ(seen[frame].text, text);
        EXPECT_EQ(seen[frame].back, back);
    };
    expect(0, true, true, false, "ab", false);
    expect(1, false, true, false, "", false);
    expect(2, false, false, true, "", true);
    expect(3, false, false, false, "", false); // the tapped back key goes up here
    expect(4, false, false, false, "", false);
    EXPECT_FALSE(input().GetKey(Key::Escape));
}

// A fast tap can begin and end between two frames. Both edges are kept even though the key is no
// longer held, so a jump is not lost at a low frame rate.
TEST_F(InputTest, PressAndReleaseBetweenFramesStillShowsBoth) {
    input().PressKey(Key::Space);
    input().ReleaseKey(Key::Space);
    EXPECT_TRUE(input().GetKeyDown(Key::Space));
    EXPECT_TRUE(input().GetKeyUp(Key::Space));
    EXPECT_FALSE(input().GetKey(Key::Space));
    EXPECT_TRUE(input().GetButtonDown("Jump"));
    device.Frame();
    EXPECT_FALSE(input().GetButtonDown("Jump"));
}

TEST_F(InputTest, TypedTextDropsControlsAndBrokenText) {
    // The literal is split because a hex escape takes every hex digit after it: "\x7fc" would be
    // read as one escape, not as DEL followed by c.
    input().TypeText("a\tb\x7f" "c\n");
    EXPECT_EQ(input().InputString(), "abc");
    // 0xFF cannot occur in UTF-8. The broken chunk is dropped and logged, and the text already
    // collected this frame stays.
    input().TypeText("\xff");
    EXPECT_EQ(input().InputString(), "abc");
    EXPECT_EQ(device.log.Count("not valid UTF-8"), 1);
}

TEST_F(InputTest, KeyAxesEaseWhileRawAxesJump) {
    input().PressKey(Key::D);
    device.Frame(); // 0.02 s at 3 per second
    EXPECT_NEAR(input().GetAxis("Horizontal"), 0.06f, 1e-5f);
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Horizontal"), 1.f);
    // 0.06 + 20 x 0.06 would be 1.26, so this also checks that easing stops at 1.
    device.Frame(20);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 1.f);
    // Snap: the other way starts from zero.
    input().ReleaseKey(Key::D);
    // Without the snap the axis would ease down from 1 to 0.94 instead of reading -0.06.
    input().PressKey(Key::LeftArrow);
    device.Frame();
    EXPECT_NEAR(input().GetAxis("Horizontal"), -0.06f, 1e-5f);
    input().ReleaseKey(Key::LeftArrow);
    device.Frame(20);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 0.f);
    EXPECT_FLOAT_EQ(input().GetAxis("No Such Axis"), 0.f);

    input().PressKey(Key::E);
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Rotate Object"), 1.f);
    // The stick adds on top and the sum stays within -1..1.
    input().SetVirtualAxis("Rotate Object", 0.5f);
    // 1 from the key + 0.5 from the stick = 1.5, limited to 1. Releasing the key leaves the
    // stick's 0.5.
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Rotate Object"), 1.f);
    input().ReleaseKey(Key::E);
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Rotate Object"), 0.5f);
}

TEST_F(InputTest, MouseAxesReadThisFramesMovementAndWheel) {
    input().SetMousePosition({100, 100}); // the first report is no movement
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Mouse X"), 0.f);
    input().SetMousePosition({130, 80});
    // 30 px right gives 3 and 20 px down gives -2, so a pixel counts 0.1. GetAxis reads the same
    // scale without easing.
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Mouse X"), 3.f);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse Y"), -2.f);
    input().ScrollMouse(-1.f);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse ScrollWheel"), -0.1f);
    device.Frame();
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Mouse X"), 0.f);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse ScrollWheel"), 0.f);
}

TEST_F(InputTest, TouchesHaveFramesAndBadOnesAreDropped) {
    EXPECT_TRUE(input().BeginTouch(0, {10, 10}));
    // A finger id that is already down cannot begin again, and the NaN position and negative id
    // below are refused too. None of them changes the count of 1.
    EXPECT_FALSE(input().BeginTouch(0, {20, 20}));
    EXPECT_FALSE(input().BeginTouch(1, {std::nanf(""), 0}));
    EXPECT_FALSE(input().BeginTouch(-4, {0, 0}));
    EXPECT_EQ(input().TouchCount(), 1);
    EXPECT_EQ(input().Touches()[0].phase, TouchPhase::Began);
    device.Frame();
    EXPECT_EQ(input().Touches()[0].phase, TouchPhase::Stationary);
    input().MoveTouch(0, {15, 10});
    EXPECT_EQ(input().Touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input().Touches()[0].deltaPosition, Vector2(5, 0));
    input().EndTouch(0);
    // TouchCount leaves out the ended touch while Touches still lists it, so the two can differ
    // within a frame.
    EXPECT_EQ(input().TouchCount(), 0);
    EXPECT_EQ(input().Touches().size(), 1u); // seen as ended for the rest of the frame
    device.Frame();
    EXPECT_TRUE(input().Touches().empty());
    for (int i = 0; i < Input::kMaxTouches; ++i) input().BeginTouch(i, {0, 0});
    EXPECT_FALSE(input().BeginTouch(99, {0, 0}));
    EXPECT_TRUE(device.log.Contains("[Input] - Touch 99 dropped: too many fingers."));
}

TEST(InputQueueTest, PointerEventsNobodyTakesStopPilingUp) {
    testkit::TestDevice device; // no interface on this device
    Input& input = GetInput(device.app);
    input.BeginTouch(0, {0, 0});
    // The x position alternates between 0 and 1. With the initial touch, 11 more events are sent
    // than the queue may hold, yet the warning is logged once.
    for (size_t i = 0; i < Input::kMaxQueuedPointerInputs + 10; ++i) input.MoveTouch(0, {float(i % 2), 0});
    auto taken = input.TakePointerInputs();
    EXPECT_EQ(taken.size(), Input::kMaxQueuedPointerInputs);
    EXPECT_EQ(taken.back().kind, PointerInput::Kind::Move);
    EXPECT_EQ(device.log.Count("Too many pointer events"), 1);
}

TEST_F(InputTest, NamedButtonsFromKeysMouseAndScreen) {
    input().SetVirtualButton("Interact", true);
    EXPECT_TRUE(input().GetButtonDown("Interact"));
    EXPECT_TRUE(input().GetButton("Interact"));
    device.Frame();
    EXPECT_FALSE(input().GetButtonDown("Interact"));
    EXPECT_TRUE(input().GetButton("Interact"));
    input().SetVirtualButton("Interact", false);
    EXPECT_TRUE(input().GetButtonUp("Interact"));
    input().PressMouseButton(PointerButton::Left);
    EXPECT_TRUE(input().GetButtonDown("Attack"));
    // Redefining replaces the old binding: the left mouse button is still down here, but Attack
    // now listens to K alone.
    input().DefineButton({.name = "Attack", .key = Key::K});
    EXPECT_FALSE(input().GetButton("Attack"));
    EXPECT_FALSE(input().GetButton("Nothing"));
}

} // namespace
} // namespace ew::uitest
