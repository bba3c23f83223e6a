#include "UiFixture.h"

namespace ew::uitest {
namespace {

class OnScreenControlsTest : public UiTest {
protected:
    OnScreenControlsTest() {
        // The stick: 200 x 200 at the bottom-left, centre (150, 150), radius 80.
        SceneObject& s = ImageWidget("Stick", nullptr, {150, 150}, {200, 200});
        RectNode& sn = *s.GetComponent<RectNode>();
        sn.SetAnchors({0, 0}, {0, 0});
        stick = &s.AddComponent<OnScreenStick>();
        stick->SetRadius(80.f);
        knob = Widget("Knob", &s, {0, 0}, {40, 40}).GetComponent<RectNode>();
        stick->SetKnob(knob);
        // The look area: the right half of the screen.
        SceneObject& l = ImageWidget("Look");
        RectNode& ln = *l.GetComponent<RectNode>();
        ln.SetAnchors({0.5f, 0}, {1, 1});
        ln.SetSizeDelta({0, 0});
        look = &l.AddComponent<OnScreenLookArea>();
        look->SetSensitivity(0.5f);
    }
    Vector2 Axes() { return {input().GetAxisRaw("Horizontal"), input().GetAxisRaw("Vertical")}; }

    OnScreenStick* stick = nullptr;
    RectNode* knob = nullptr;
    OnScreenLookArea* look = nullptr;
};

TEST_F(OnScreenControlsTest, StickAxesAtTheCentreTheRimAndPastIt) {
    struct Case { const char* name; Vector2 finger; Vector2 axes; };
    Case cases[] = {
        {"centre", {150, 150}, {0, 0}},
        {"half way right", {190, 150}, {0.5f, 0}},
        {"rim, up", {150, 230}, {0, 1}},
        {"rim, down-left", {150 - 56.5685f, 150 - 56.5685f}, {-0.7071f, -0.7071f}},
        {"past the rim, right", {400, 150}, {1, 0}},
        {"past the rim, diagonal", {350, 350}, {0.7071f, 0.7071f}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Press({150, 150});
        driver.MoveTo(c.finger); // the stick follows from the first pixel, without a threshold
        EXPECT_NEAR(Axes().x, c.axes.x, 1e-3f);
        EXPECT_NEAR(Axes().y, c.axes.y, 1e-3f);
        EXPECT_NEAR(knob->AnchoredPosition().x, c.axes.x * 80.f, 1e-2f);
        device.Frame(); // held values last across frames
        EXPECT_NEAR(input().GetAxis("Vertical"), c.axes.y, 1e-3f);
        driver.Release();
        EXPECT_EQ(Axes(), Vector2(0, 0));
        EXPECT_EQ(knob->AnchoredPosition(), Vector2(0, 0));
    }
    // A press off centre moves the stick at once.
    driver.Press({110, 150});
    EXPECT_NEAR(Axes().x, -0.5f, 1e-4f);
    // A second finger dragging across the stick does not take it over.
    UiDriver other(device.app, 1);
    other.Press({200, 150});
    other.MoveTo({150, 230});
    EXPECT_NEAR(Axes().x, -0.5f, 1e-4f);
    other.Release();
    stick->GetObject().SetActive(false); // hiding the controls lets go
    EXPECT_EQ(Axes(), Vector2(0, 0));
}

TEST_F(OnScreenControlsTest, LookAreaGivesThisFramesDragAsDeltas) {
    driver.Press({900, 300});
    driver.MoveTo({910, 300});
    driver.MoveTo({930, 290});
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Mouse X"), 15.f); // 30 px x 0.5
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Mouse Y"), -5.f);
    float seen = 0.f;
    device.scene().CreateObject("Probe").AddComponent<Probe>().onUpdate = [&] { seen = input().GetAxisRaw("Mouse X"); };
    device.Frame();
    EXPECT_FLOAT_EQ(seen, 15.f);   // what the frame saw
    device.Frame();
    EXPECT_FLOAT_EQ(seen, 0.f);    // a finger resting still gives nothing
    driver.MoveTo({920, 290});
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Mouse X"), -5.f);
    driver.Release();
    // The stick side of the screen is not the look area.
    driver.Drag({100, 300}, {200, 300});
    device.Frame();
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Mouse X"), 0.f);
}

TEST_F(OnScreenControlsTest, ButtonsReportPressHoldAndRelease) {
    SceneObject& b = ImageWidget("Jump", nullptr, {500, -300}, {80, 80});
    auto& button = b.AddComponent<OnScreenButton>();
    button.SetButtonName("Jump");
    std::vector<std::string> log;
    button.onPress.AddListener([&] { log.push_back("press"); });
    button.onRelease.AddListener([&] { log.push_back("release"); });
    button.onHold.AddListener([&](bool held) { log.push_back(held ? "hold on" : "hold off"); });

    driver.Press("Jump");
    EXPECT_TRUE(button.IsHeld());
    EXPECT_TRUE(input().GetButtonDown("Jump"));
    device.Frame();
    EXPECT_TRUE(input().GetButton("Jump"));
    EXPECT_FALSE(input().GetButtonDown("Jump"));
    driver.Release();
    EXPECT_TRUE(input().GetButtonUp("Jump"));
    EXPECT_FALSE(input().GetButton("Jump"));
    EXPECT_EQ(log, (std::vector<std::string>{"press", "hold on", "release", "hold off"}));

    // Hidden while held: it lets go.
    log.clear();
    driver.Press("Jump");
    b.SetActive(false);
    EXPECT_FALSE(input().GetButton("Jump"));
    EXPECT_EQ(log, (std::vector<std::string>{"press", "hold on", "release", "hold off"}));
    driver.Release();
    EXPECT_EQ(log.size(), 4u);
}

} // namespace
} // namespace ew::uitest
