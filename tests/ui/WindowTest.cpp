/*
 * Drives a Window frame by frame and checks its state, the opacity and scale it shows, whether its
 * content is active and can be hit at the centre, and which events it raised. The fixture's
 * constructor builds the scene and leaves the window closed with an empty event list, and each
 * test goes on from there. Open and Close begin a change, and device.Frame(n) carries an animated
 * one forward. At the fixture's speeds ten frames finish an opening or a closing, so a test runs
 * fewer to look at the middle and ten or more to look at the end.
 */
#include "UiFixture.h"

namespace ew::uitest {
namespace {

class WindowTest : public UiTest {
protected:
    WindowTest() {
        SceneObject& o = Widget("Inventory", nullptr, {0, 0}, {400, 300});
        window = &o.AddComponent<Window>();
        content = &ImageWidget("Content", &o, {0, 0}, {400, 300});
        window->SetSpeeds(5.f, 5.f, 10.f); // 0.2 s, 0.2 s, 0.1 s: 10, 10 and 5 frames
        window->onOpened.AddListener([this] { events.push_back("opened"); });
        window->onClosed.AddListener([this] { events.push_back("closed"); });
        // Must come before the clear: whatever the listeners record while the fixture sets up is
        // dropped, so a test's list holds only its own events.
        window->Close(true);
        events.clear();
    }
    // The constructor adds no OpacityGroup itself, so this counts on the window's object having
    // one; the pointer is not checked.
    float Alpha() const { return window->GetComponent<OpacityGroup>()->Alpha(); }
    float Scale() const { return window->GetComponent<RectNode>()->Scale().x; }

    Window* window = nullptr;
    SceneObject* content = nullptr;
    std::vector<std::string> events;
};

TEST_F(WindowTest, StartsClosedAtOnceWithItsContentOff) {
    EXPECT_EQ(window->GetState(), Window::State::Closed);
    EXPECT_FALSE(window->IsOpen());
    EXPECT_FALSE(content->ActiveSelf());
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
    // Nothing else lies under the centre in this scene, so a window that takes no taps gives null.
    EXPECT_EQ(driver.TopmostAt(Center()), nullptr);
}

TEST_F(WindowTest, OpensAndClosesWithAnAnimation) {
    window->Open();
    EXPECT_EQ(window->GetState(), Window::State::Opening);
    EXPECT_TRUE(window->IsOpen());
    EXPECT_TRUE(content->ActiveSelf());
    // Five of ten frames is halfway: alpha is 0.5, and a scale of 0.95 fits a growth from 0.9 to
    // 1. "opened" has to wait for the last frame.
    device.Frame(5);
    EXPECT_NEAR(Alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(Scale(), 0.95f, 1e-4f);
    EXPECT_TRUE(events.empty());
    device.Frame(5);
    EXPECT_EQ(window->GetState(), Window::State::Open);
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
    EXPECT_EQ(events, (std::vector<std::string>{"opened"}));
    EXPECT_EQ(driver.TopmostAt(Center()), content);

    window->Close();
    EXPECT_EQ(window->GetState(), Window::State::Closing);
    EXPECT_FALSE(window->IsOpen());
    EXPECT_TRUE(content->ActiveSelf());     // still fading out
    EXPECT_EQ(driver.TopmostAt(Center()), nullptr); // but takes no taps
    window->Close(); // already closing: nothing new
    device.Frame(10);
    EXPECT_EQ(window->GetState(), Window::State::Closed);
    EXPECT_FALSE(content->ActiveSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "closed"}));
    window->Close();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(WindowTest, OpeningAnOpenWindowRefreshes) {
    window->Open(true);
    EXPECT_EQ(window->GetState(), Window::State::Open);
    EXPECT_EQ(events, (std::vector<std::string>{"opened"}));
    window->Open();
    EXPECT_EQ(window->GetState(), Window::State::Refreshing);
    // The refresh runs at speed 10, so it lasts five frames: two show the pulse, and three more
    // bring the scale back to 1.
    device.Frame(2);
    EXPECT_GT(Scale(), 1.f); // the pulse
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    device.Frame(3);
    EXPECT_EQ(window->GetState(), Window::State::Open);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
    EXPECT_EQ(events, (std::vector<std::string>{"opened"})); // a refresh is not an opening
}

TEST_F(WindowTest, InstantChangesAndInterruptions) {
    window->Open();
    device.Frame(3);
    window->Close(true); // mid-opening
    EXPECT_EQ(window->GetState(), Window::State::Closed);
    EXPECT_FALSE(content->ActiveSelf());
    // Enough frames for the interrupted opening to finish, had the instant close left it running.
    device.Frame(10);
    EXPECT_EQ(window->GetState(), Window::State::Closed);

    window->Open();
    device.Frame(10);
    window->Close();
    device.Frame(3);
    window->Open(); // reopened while closing
    EXPECT_TRUE(content->ActiveSelf());
    device.Frame(10);
    EXPECT_EQ(window->GetState(), Window::State::Open);

    // A window on a hidden object changes at once.
    window->GetObject().SetActive(false);
    window->Close();
    EXPECT_EQ(window->GetState(), Window::State::Closed);
    EXPECT_FALSE(content->ActiveSelf());
}

// A button in the window looks pressable whenever the window takes presses, after any number of
// closings and openings, animated or at once; only a button made unpressable itself looks dim.
TEST_F(WindowTest, AButtonInsideLooksPressableAgainOnceTheWindowReopens) {
    Button& craft = ButtonWidget("Craft", content);
    ColorBlock colors;
    colors.normalColor = Color{0.2f, 0.6f, 0.3f, 1.f};
    // Differs from the normal colour in alpha alone, 0.3 against 1, so the tint tells the two
    // looks apart.
    colors.disabledColor = Color{0.2f, 0.6f, 0.3f, 0.3f};
    craft.SetColors(colors);
    const auto tint = [&] { return craft.TargetGraphic()->Tint(); };
    struct Case {
        const char* how;
        bool instant;
    };
    for (const Case c : {Case{"animated", false}, Case{"at once", true}}) {
        SCOPED_TRACE(c.how);
        // The second round opens a window that has already closed with the button inside, where a
        // dim tint left from that closing would show.
        for (int round = 0; round < 2; ++round) {
            window->Open(c.instant);
            device.Frame(12);
            ASSERT_EQ(window->GetState(), Window::State::Open);
            EXPECT_EQ(tint(), colors.normalColor) << "round " << round;
            window->Close(c.instant);
            device.Frame(12);
            ASSERT_EQ(window->GetState(), Window::State::Closed);
        }
    }
    window->Open(true);
    // From here on no frame is run, so the tint has to follow within each call.
    craft.SetInteractable(false);
    EXPECT_EQ(tint(), colors.disabledColor);
    window->Close(true);
    window->Open(true);
    EXPECT_EQ(tint(), colors.disabledColor) << "still unpressable";
    craft.SetInteractable(true);
    EXPECT_EQ(tint(), colors.normalColor);
}

} // namespace
} // namespace ew::uitest
