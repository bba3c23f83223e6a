#include "UiFixture.h"

namespace ew::uitest {
namespace {

// A panel like the time-of-day one: a toggle, a label, a slider and a button in a column.
class TimePanel : public Component {
public:
    bool stop = false;
    float t = 0.25f;
    int removed = 0;

protected:
    void Awake() override {
        GetUi(GetApp()).Gui().AddPanel(*this, [this](DebugGui& gui) {
            stop = gui.Toggle({8, 8, 128, 20}, stop, "Stop Time?");
            gui.Label({8, 32, 128, 20}, "Time: " + std::to_string(t));
            t = gui.HorizontalSlider({8, 56, 128, 20}, t, 0.f, 1.f);
            if (gui.Button({8, 80, 128, 20}, "Remove All")) ++removed;
        });
    }
};

using DebugGuiTest = UiTest;

TEST_F(DebugGuiTest, ControlsAnswerTapsAndDrags) {
    auto& panel = device.scene().CreateObject("Time").AddComponent<TimePanel>();
    device.Frame();
    const auto& commands = ui.Gui().Commands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].kind, GuiCommand::Kind::Toggle);
    EXPECT_EQ(commands[0].text, "Stop Time?");
    EXPECT_EQ(commands[1].text.rfind("Time: 0.25", 0), 0u);
    EXPECT_EQ(commands[2].rect, Rect(8, 56, 128, 20));

    driver.TapGui({20, 18});
    device.Frame();
    EXPECT_TRUE(panel.stop);
    driver.TapGui({20, 90});
    device.Frame();
    EXPECT_EQ(panel.removed, 1);
    device.Frame();
    EXPECT_EQ(panel.removed, 1); // a click counts in one pass only

    // Press on the slider at three quarters, then drag beyond its left end.
    driver.Press(Vector2(8 + 96, 720 - 66));
    device.Frame();
    EXPECT_FLOAT_EQ(panel.t, 0.75f);
    driver.MoveTo(Vector2(0, 720 - 300));
    driver.Release();
    device.Frame();
    EXPECT_FLOAT_EQ(panel.t, 0.f);

    // A press outside that ends on the button is no click.
    driver.Press(Vector2(600, 100));
    driver.Release(Vector2(20, 720 - 90));
    device.Frame();
    EXPECT_EQ(panel.removed, 1);

    panel.SetEnabled(false);
    device.Frame();
    EXPECT_TRUE(ui.Gui().Commands().empty());
    device.app.Destroy(panel.GetObject());
    device.Frame();
    EXPECT_TRUE(ui.Gui().Commands().empty());
}

} // namespace
} // namespace ew::uitest
