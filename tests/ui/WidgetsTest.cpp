/*
 * Drives toggles, sliders, input fields and scroll views, partly through their setters and partly
 * through simulated taps, drags and typing. Listeners collect the events, so the tests check which
 * changes are announced as well as the final values. Taps and drags take effect at once, while
 * typed text, key presses, the wheel and inertia are handled in a frame, so device.Frame() has to
 * follow them before the result is read. Positions are canvas pixels around the centre (640, 360).
 */
#include "UiFixture.h"

namespace ew::uitest {
namespace {

using WidgetsTest = UiTest;

TEST_F(WidgetsTest, ToggleFlipsOnTapAndShowsItsCheck) {
    SceneObject& o = ImageWidget("Stop Time");
    Toggle& toggle = o.AddComponent<Toggle>();
    Image& check = *ImageWidget("Check", &o, {0, 0}, {20, 20}).GetComponent<Image>();
    // The check covers the middle of the toggle and is drawn over it, so it would otherwise be the
    // topmost graphic where the tap lands.
    check.SetRaycastTarget(false);
    toggle.SetCheckGraphic(&check);
    std::vector<bool> changes;
    toggle.onValueChanged.AddListener([&](bool on) { changes.push_back(on); });

    // A new toggle starts on, which is why the first recorded change is false.
    EXPECT_TRUE(toggle.IsOn());
    driver.Tap("Stop Time");
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_FALSE(check.Enabled());
    driver.Tap("Stop Time");
    toggle.SetIsOn(true); // no change, no event
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST_F(WidgetsTest, SliderClampsRoundsAndFollowsThePointer) {
    SceneObject& o = ImageWidget("Slider", nullptr, {0, 0}, {200, 20}); // 540..740
    Slider& slider = o.AddComponent<Slider>();
    SceneObject& fill = Widget("Fill", &o);
    slider.SetFillRect(fill.GetComponent<RectNode>());
    std::vector<float> values;
    slider.onValueChanged.AddListener([&](float v) { values.push_back(v); });

    slider.SetMaxValue(120.f);
    // Raising the maximum left the value at 0 and sent nothing. This call moves the value, so 3 is
    // the first event recorded.
    slider.SetMinValue(3.f); // drags the value up to 3
    slider.SetValue(500.f);
    EXPECT_FLOAT_EQ(slider.Value(), 120.f);
    // NaN fails every comparison and could slip through a plain clamp; it ends at the minimum
    // instead.
    slider.SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider.Value(), 3.f);
    slider.SetWholeNumbers(true);
    slider.SetValue(10.5f);
    EXPECT_FLOAT_EQ(slider.Value(), 10.f); // half to even
    slider.SetValue(11.5f);
    EXPECT_FLOAT_EQ(slider.Value(), 12.f);
    slider.SetValueWithoutNotify(20.f);
    // Clamped and rounded results are what listeners receive, never the requested 500 or 10.5. The
    // silent 20 is missing.
    EXPECT_EQ(values, (std::vector<float>{3.f, 120.f, 3.f, 10.f, 12.f}));

    // A press at three quarters, then a drag to the far left.
    slider.SetWholeNumbers(false);
    // The minimum goes down first; lowering the maximum to 1 while the minimum is 3 would turn the
    // range around.
    slider.SetMinValue(0.f);
    slider.SetMaxValue(1.f);
    // (690 - 540) / 200 = 0.75. The fill shows the same fraction through its right anchor.
    driver.Press({690, 360});
    EXPECT_FLOAT_EQ(slider.Value(), 0.75f);
    EXPECT_FLOAT_EQ(fill.GetComponent<RectNode>()->AnchorMax().x, 0.75f);
    // The pointer is now outside the slider on both axes. The drag still belongs to it, and the
    // value stops at the left end.
    driver.MoveTo({400, 300});
    EXPECT_FLOAT_EQ(slider.Value(), 0.f);
    driver.Release();
}

TEST_F(WidgetsTest, InputFieldTakesTypedTextWithinItsLimit) {
    SceneObject& o = ImageWidget("Nickname", nullptr, {0, 0}, {200, 30});
    InputField& field = o.AddComponent<InputField>();
    Text& shown = Widget("Text", &o).AddComponent<Text>();
    field.SetTextComponent(&shown);
    // The limit counts characters: "Björn<" is 6 of them but 7 bytes in UTF-8.
    field.SetCharacterLimit(6);
    std::vector<std::string> changes, ends;
    field.onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    field.onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

    driver.TypeText("ignored"); // not focused
    // The frame uses up the unfocused text, so it cannot turn up in the field once the tap gives
    // it focus.
    device.Frame();
    EXPECT_EQ(field.GetText(), "");

    driver.Tap("Nickname");
    EXPECT_TRUE(field.IsFocused());
    driver.TypeText("Bjö");
    device.Frame();
    driver.TypeText("rn<b>x");
    device.Frame();
    // "Bjö" leaves room for three more characters, so "rn<" is taken and the rest is cut off.
    EXPECT_EQ(field.GetText(), "Björn<");
    EXPECT_EQ(shown.PlainText(), "Björn<"); // never read as markup
    driver.PressKey(Key::Backspace);
    device.Frame();
    EXPECT_EQ(field.GetText(), "Björn");
    driver.PressKey(Key::Return);
    device.Frame();
    EXPECT_FALSE(field.IsFocused());
    // One change per frame of input, not per character, and the text ignored before focus is not
    // among them.
    EXPECT_EQ(changes, (std::vector<std::string>{"Bjö", "Björn<", "Björn"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"Björn"}));

    // Escape puts the text back; losing the selection ends the edit too.
    field.Select();
    field.ActivateInputField();
    driver.TypeText("!!");
    device.Frame();
    // The typed marks had already changed the field in the frame before, so this has to bring back
    // the text from the start of the edit.
    driver.PressKey(Key::Escape);
    device.Frame();
    EXPECT_TRUE(field.WasCanceled());
    EXPECT_EQ(field.GetText(), "Björn");
    ui.Events().ClearSelection();
    field.Select();
    ui.Events().ClearSelection();
    // The two later edits add one entry each, both with the restored text, although the selection
    // is cleared twice.
    EXPECT_EQ(ends, (std::vector<std::string>{"Björn", "Björn", "Björn"}));

    field.SetContentType(InputField::ContentType::Password);
    // One star per character, not per byte: "Björn" takes 6 bytes but shows 5 stars.
    EXPECT_EQ(shown.GetText(), "*****");
    // Lowering the limit shortens text already in the field, at a character boundary so that ö
    // stays whole.
    field.SetCharacterLimit(3);
    EXPECT_EQ(field.GetText(), "Bjö");

    // 0xC3 opens a two-byte character, but 0x28 cannot continue one. The text is refused as it is
    // typed, so no frame is needed.
    driver.TypeText("\xC3\x28"); // broken UTF-8
    EXPECT_TRUE(device.log.Contains("[Input] - Typed text that is not valid UTF-8 was dropped."));
}

// The image must follow each new normal colour at once, without a frame or a change of state in
// between. Halfway from red to white is (1, 0.5, 0.5).
TEST_F(WidgetsTest, InputFieldNormalColourCanChangeWhileShown) {
    SceneObject& o = ImageWidget("Field");
    InputField& field = o.AddComponent<InputField>();
    ColorBlock colors = field.Colors();
    colors.normalColor = Color::red;
    field.SetColors(colors);
    EXPECT_EQ(o.GetComponent<Image>()->DrawColor(), Color::red);
    colors.normalColor = Lerp(Color::red, Color::white, 0.5f);
    field.SetColors(colors);
    EXPECT_EQ(o.GetComponent<Image>()->DrawColor(), Color(1, 0.5f, 0.5f, 1));
}

// Content 500 high in a viewport 100 high leaves 400 to scroll. The content hangs from its top, so
// y is 0 at the top of the list and grows to 400 at the bottom.
class ScrollViewTest : public UiTest {
protected:
    ScrollViewTest() {
        // A 200 x 100 viewport (540..740 x 310..410) over a 200 x 500 list anchored at its top.
        SceneObject& view = Widget("Scroll", nullptr, {0, 0}, {200, 100});
        view.AddComponent<Image>();
        view.AddComponent<RectMask>();
        scroll = &view.AddComponent<ScrollView>();
        SceneObject& contentObject = Widget("Content", &view);
        content = contentObject.GetComponent<RectNode>();
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 500});
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        row = &ButtonWidget("Row", &contentObject, {0, -25}, {200, 50});
        // Moves the row's anchor to the top of the content, where its centre is 25 down. It then
        // fills 360..410 on screen, the upper half of the viewport.
        row->GetComponent<RectNode>()->SetAnchors({0.5f, 1}, {0.5f, 1});
    }
    ScrollView* scroll = nullptr;
    RectNode* content = nullptr;
    Button* row = nullptr;
};

TEST_F(ScrollViewTest, NormalizedPositionRunsFromBottomToTop) {
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.f);
    scroll->SetVerticalNormalizedPosition(0.f);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 400.f);
    // The position counts from the bottom: (1 - 0.25) x 400 = 300. The 7 below is clamped to 1,
    // the top.
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 300.f);
    scroll->SetVerticalNormalizedPosition(7.f);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0.f);
    // The axis that does not scroll keeps its place.
    content->SetAnchoredPosition({15, 0});
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_EQ(content->AnchoredPosition(), Vector2(15, 200));
    // Content that fits sits at the top.
    content->SetSizeDelta({0, 60});
    // Content of 60 in a viewport of 100 leaves no distance to divide by. The position then reads
    // 1 whatever was asked for.
    scroll->SetVerticalNormalizedPosition(0.f);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0.f);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.f);
}

TEST_F(ScrollViewTest, DraggingScrollsAndCancelsTheClick) {
    int clicks = 0;
    row->onClick.AddListener([&] { ++clicks; });
    // The full 60 counts, including the part moved before the press became a drag. The press began
    // on the button, so without the drag the release would have clicked it.
    driver.Drag({640, 385}, {640, 445}, 3); // press on the row, drag the list up by 60
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 60.f);
    // 60 + 680 would be 740, well beyond the limit of 400.
    driver.Drag({640, 320}, {640, 1000}, 3); // far past the end: clamped
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 400.f);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.f);
    // The row has scrolled out of the viewport: a tap where it was finds the mask.
    EXPECT_NE(driver.TopmostAt({640, 385}), &row->GetObject());
}

TEST_F(ScrollViewTest, MouseWheelOverTheListScrollsIt) {
    input().SetMousePosition({640, 360});
    // Each notch moves the list by 20, so two notches down give 40. Five back up would reach -60
    // and stop at 0.
    input().ScrollMouse(-2.f); // two notches down
    device.Frame();
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 40.f);
    input().ScrollMouse(5.f); // back up, past the top
    device.Frame();
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0.f);
    input().SetMousePosition({100, 100}); // not over the list
    // Scrolls down on purpose: the list is at its top, so scrolling up would leave it at 0 even if
    // the wheel reached it.
    input().ScrollMouse(-2.f);
    device.Frame();
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0.f);
}

// The velocity is set directly, so the test needs no drag. It fades while it moves the content, so
// only the direction and the slowing are checked, not an exact distance.
TEST_F(ScrollViewTest, InertiaCarriesOnUntilStopped) {
    scroll->SetVelocity({0, 100});
    device.Frame();
    float moved = content->AnchoredPosition().y;
    EXPECT_GT(moved, 0.f);
    EXPECT_LT(scroll->Velocity().y, 100.f);
    scroll->StopMovement();
    // Several frames give any leftover speed time to show.
    device.Frame(5);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, moved);
    EXPECT_EQ(scroll->Velocity(), Vector2(0.f));
}

} // namespace
} // namespace ew::uitest
