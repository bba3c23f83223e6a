// Keyboard and mouse on the on-screen controls: keys push the stick and hold the buttons, a click
// on the look area captures the mouse, which then turns the view, Escape is the back key, and
// SDL's fingers become the input's touches.
#include "render/platform/DesktopControls.h"
#include "render/platform/KeyMap.h"
#include "RenderFixture.h"

namespace ew::render {
namespace {

// Feeds DesktopControls with key, mouse and finger events directly, without a window, and reads
// the result from the on-screen widgets and the input. Widget positions are offsets from the
// middle of the 1280 by 720 screen: the stick's (-490, -210) gives 640 - 490 = 150 and 360 - 210 =
// 150.
class ControlsTest : public RenderUiTest {
protected:
    ControlsTest() {
        // Behind everything, the look area; then a stick at the bottom left and a jump button.
        SceneObject& lookObject = Widget("Look", {0.f, 0.f}, {1280.f, 720.f});
        lookObject.AddComponent<Image>().SetColor(Color::clear);
        look = &lookObject.AddComponent<OnScreenLookArea>();
        Image& stickImage = ImageWidget("Stick", {-490.f, -210.f}, {200.f, 200.f}); // centre (150, 150)
        stick = &stickImage.GetObject().AddComponent<OnScreenStick>();
        stick->SetRadius(80.f);
        Image& jumpImage = ImageWidget("Jump Button", {500.f, -200.f}, {100.f, 100.f}); // centre (1140, 160)
        jump = &jumpImage.GetObject().AddComponent<OnScreenButton>();
        jump->SetButtonName("Jump");
        jump->onPress.AddListener([this] { ++presses; });
        jump->onRelease.AddListener([this] { ++releases; });
        controls = std::make_unique<DesktopControls>(device.app);
    }
    Input& input() { return GetInput(device.app); }
    // BeforeFrame carries the held direction keys to the stick, so it has to come before the
    // device's frame. Tests of buttons and mouse can call device.Frame() alone, since those events
    // act without it.
    void Frame() {
        controls->BeforeFrame();
        device.Frame();
    }

    OnScreenLookArea* look = nullptr;
    OnScreenStick* stick = nullptr;
    OnScreenButton* jump = nullptr;
    int presses = 0, releases = 0;
    // Built on the base fixture's device; as a member of the derived class it is destroyed before
    // that device.
    std::unique_ptr<DesktopControls> controls;
};

TEST_F(ControlsTest, DirectionKeysPushTheStickAndLettingGoCentresIt) {
    // Two keys at right angles give (1, 1), scaled back to length 1, hence 0.7071 on each axis.
    // Two keys for the same direction do not add up to 2, and opposite keys cancel so fully that
    // the stick does not even count as held.
    struct Case { std::vector<Key> keys; Vector2 value; };
    const float d = 0.70710678f;
    const Case cases[] = {{{Key::W}, {0.f, 1.f}},
                          {{Key::S}, {0.f, -1.f}},
                          {{Key::W, Key::D}, {d, d}},
                          {{Key::A, Key::LeftArrow}, {-1.f, 0.f}},
                          {{Key::A, Key::D}, {0.f, 0.f}}};
    for (const auto& c : cases) {
        for (Key k : c.keys) controls->KeyDown(k);
        Frame();
        EXPECT_NEAR(stick->Value().x, c.value.x, 1e-4f);
        EXPECT_NEAR(stick->Value().y, c.value.y, 1e-4f);
        EXPECT_EQ(stick->IsHeld(), c.value != Vector2(0.f));
        for (Key k : c.keys) controls->KeyUp(k);
        Frame();
        EXPECT_EQ(stick->Value(), Vector2(0.f));
        EXPECT_FALSE(stick->IsHeld());
    }
}

TEST_F(ControlsTest, KeysLeaveAStickThatAFingerHoldsAlone) {
    // Goes straight to the input as a real finger would. With a radius of 80, a touch 40 above the
    // centre gives 0.5. The frame lets the stick take the finger before the key is pressed.
    input().BeginTouch(0, {150.f, 150.f + 40.f}); // half way up
    device.Frame();
    ASSERT_TRUE(stick->IsHeld());
    controls->KeyDown(Key::D);
    Frame();
    EXPECT_NEAR(stick->Value().x, 0.f, 1e-4f);
    EXPECT_NEAR(stick->Value().y, 0.5f, 1e-4f);
}

TEST_F(ControlsTest, BoundKeysHoldTheirOnScreenButtonAndEveryKeyReachesTheInput) {
    controls->KeyDown(Key::Space);
    controls->KeyDown(Key::Space); // a repeat does not press twice
    // Checked before a frame has run: a bound key presses its button within KeyDown itself. The
    // input's view of the button, below, is read after a frame.
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(jump->IsHeld());
    device.Frame();
    EXPECT_TRUE(input().GetButton("Jump"));
    controls->KeyUp(Key::Space);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(jump->IsHeld());

    controls->KeyDown(Key::G); // bound to nothing
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(input().GetKey(Key::G));

    // A button the scene lacks is simply not pressed.
    controls->KeyDown(Key::C);
    EXPECT_FALSE(controls->FindButton("Crouch"));
}

TEST_F(ControlsTest, AClickOnTheLookAreaCapturesTheMouseWhichThenTurnsTheView) {
    look->SetSensitivity(0.1f);
    float x = -1.f, y = -1.f;
    bool back = false;
    // Reads the input during the frame's update, where game code would read it. The start values
    // of -1 make sure the zeros expected below really come from a frame.
    device.scene().CreateObject("Probe").AddComponent<Probe>().onUpdate = [&] {
        x = input().GetAxisRaw("Mouse X");
        y = input().GetAxisRaw("Mouse Y");
        back = input().BackKeyDown();
    };
    controls->MouseMoved({640.f, 400.f}, {0.f, 0.f});
    device.Frame();
    controls->MouseMoved({660.f, 390.f}, {20.f, -10.f});
    device.Frame();
    EXPECT_EQ(x, 0.f); // the bare cursor turns nothing
    EXPECT_EQ(y, 0.f);

    controls->MouseButton(PointerButton::Left, true);
    EXPECT_TRUE(controls->MouseLook());
    // Letting go does not end the capture; the movement that follows still turns the view.
    controls->MouseButton(PointerButton::Left, false);
    // The position stays the same while the delta is (30, -20): once captured, only the delta
    // counts. At a sensitivity of 0.1 it becomes 3 and -2.
    controls->MouseMoved({660.f, 390.f}, {30.f, -20.f});
    device.Frame();
    EXPECT_NEAR(x, 3.f, 1e-4f);
    EXPECT_NEAR(y, -2.f, 1e-4f);

    // While captured the buttons attack and aim, through the on-screen buttons of those names.
    SceneObject& attackObject = ImageWidget("Attack", {400.f, 0.f}, {80.f, 80.f}).GetObject();
    // This button's centre is at (1040, 360), far from the cursor at (660, 390), so the click can
    // reach it only by name. It is also made after the controls, which therefore cannot rely on
    // buttons collected at construction.
    int attacks = 0;
    attackObject.AddComponent<OnScreenButton>().onPress.AddListener([&] { ++attacks; });
    controls->MouseButton(PointerButton::Left, true);
    controls->MouseButton(PointerButton::Left, false);
    EXPECT_EQ(attacks, 1);

    // The mouse is free at once, but the back key is seen by the probe in the next frame.
    controls->KeyDown(Key::Escape); // the back key frees the mouse
    EXPECT_FALSE(controls->MouseLook());
    device.Frame();
    EXPECT_TRUE(back);
}

TEST_F(ControlsTest, ClicksOnWidgetsGoThroughTheEventSystem) {
    controls->MouseMoved({1140.f, 160.f}, {0.f, 0.f});
    controls->MouseButton(PointerButton::Left, true);
    // A click on a widget is delivered by the frame, unlike a key press, so the count is read
    // after it.
    device.Frame();
    EXPECT_FALSE(controls->MouseLook()); // a button, not the look area
    EXPECT_EQ(presses, 1);
    controls->MouseButton(PointerButton::Left, false);
    device.Frame();
    EXPECT_EQ(releases, 1);
}

// SDL's finger ids can be huge 64-bit numbers, while the input is given the lowest free id: 0 for
// the first finger and 1 for the second. When the first lifts, 0 is free again, though 1 is still
// in use.
TEST_F(ControlsTest, FingersGetSmallIdsAndFocusLossLetsEverythingGo) {
    controls->TouchDown(987654321012345LL, {150.f, 150.f});
    controls->TouchDown(42, {900.f, 500.f});
    EXPECT_EQ(input().TouchCount(), 2);
    ASSERT_TRUE(input().FindTouch(0));
    EXPECT_EQ(input().FindTouch(0)->position, Vector2(150.f, 150.f));
    ASSERT_TRUE(input().FindTouch(1));
    controls->TouchUp(987654321012345LL, {150.f, 150.f});
    device.Frame();
    controls->TouchDown(7, {600.f, 600.f}); // the freed id is used again
    ASSERT_TRUE(input().FindTouch(0));
    EXPECT_EQ(input().FindTouch(0)->position, Vector2(600.f, 600.f));

    controls->KeyDown(Key::W);
    controls->KeyDown(Key::Space);
    Frame();
    // Everything must be let go within this call; no frame follows that could clear the stick or
    // the keys later.
    controls->ReleaseAll();
    EXPECT_FALSE(jump->IsHeld());
    EXPECT_FALSE(input().GetKey(Key::W));
    EXPECT_EQ(stick->Value(), Vector2(0.f));
}

TEST(KeyMapTest, PhysicalKeysMapToTheGamesKeys) {
    struct Case { SDL_Scancode scancode; Key key; };
    // Takes the ends of the letter, digit and function key runs, where a wrong offset would show.
    // Zero needs its own case because SDL places it after 9. Two scancodes may share a key, as
    // Escape and the back key do, and a key without a use gives None.
    const Case cases[] = {{SDL_SCANCODE_A, Key::A},         {SDL_SCANCODE_W, Key::W},         {SDL_SCANCODE_Z, Key::Z},
                          {SDL_SCANCODE_0, Key::Alpha0},    {SDL_SCANCODE_1, Key::Alpha1},    {SDL_SCANCODE_9, Key::Alpha9},
                          {SDL_SCANCODE_F1, Key::F1},       {SDL_SCANCODE_F12, Key::F12},     {SDL_SCANCODE_ESCAPE, Key::Escape},
                          {SDL_SCANCODE_AC_BACK, Key::Escape}, {SDL_SCANCODE_LSHIFT, Key::LeftShift}, {SDL_SCANCODE_SPACE, Key::Space},
                          {SDL_SCANCODE_KP_ENTER, Key::Return}, {SDL_SCANCODE_UP, Key::UpArrow}, {SDL_SCANCODE_CAPSLOCK, Key::None}};
    for (const auto& c : cases) EXPECT_EQ(KeyFromScancode(c.scancode), c.key) << static_cast<int>(c.scancode);
}

} // namespace
} // namespace ew::render
