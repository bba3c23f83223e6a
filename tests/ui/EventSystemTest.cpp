/*
 * Tests how the UI orders widgets for drawing and how pointer input turns into clicks, drags,
 * selection and hover. The fixture's driver plays a finger by widget name or screen point, and its
 * effects are checked right after the call; raw mouse input is checked after a device frame.
 * Recorders on several widgets write to one shared log, so a test can compare the order of events
 * across widgets. Screen points are worked out from the middle, (640, 360), plus the widget's
 * offset.
 */
#include "UiFixture.h"

namespace ew::uitest {
namespace {

using EventSystemTest = UiTest;

// A parent is drawn before its children, and a whole subtree before the next sibling. The topmost
// widget at a point is the last one drawn there, so moving a sibling changes the drawing and the
// hit together.
TEST_F(EventSystemTest, DrawOrderFollowsTheHierarchyAndSiblingMoves) {
    SceneObject& back = ImageWidget("Back");
    SceneObject& front = ImageWidget("Front");
    ImageWidget("FrontChild", &front, {0, 0}, {10, 10});
    auto names = [&] {
        std::vector<std::string> out;
        for (auto& item : ui.BuildDrawList()) out.push_back(item.object->Name());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Back", "Front", "FrontChild"}));
    // FrontChild covers just 10 x 10 around the middle, x 635 to 645, so this point misses it and
    // lands on Front.
    EXPECT_EQ(driver.TopmostAt({600, 330}), &front);

    front.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(names(), (std::vector<std::string>{"Front", "FrontChild", "Back"}));
    EXPECT_EQ(driver.TopmostAt({600, 330}), &back);
    EXPECT_EQ(driver.TopmostAt(Center()), &back); // the child is behind Back now too

    back.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(names(), (std::vector<std::string>{"Back", "Front", "FrontChild"}));

    // A canvas with a higher sorting order is above, whatever the order of creation.
    SceneObject& overlayObject = device.scene().CreateObject("Overlay");
    // The fixture's canvas sorts between -1 and 1. Going from one value to the other therefore
    // takes Under from the first drawn to the last, and so to the top.
    overlayObject.AddComponent<Canvas>().SetSortingOrder(-1);
    ImageWidget("Under", &overlayObject);
    EXPECT_EQ(names().front(), "Under");
    overlayObject.GetComponent<Canvas>()->SetSortingOrder(1);
    EXPECT_EQ(names().back(), "Under");
    EXPECT_EQ(driver.TopmostAt(Center())->Name(), "Under");
}

TEST_F(EventSystemTest, DrawListCarriesWhatTheClientPaints) {
    SceneObject& panel = ImageWidget("Panel", nullptr, {0, 0}, {200, 100});
    panel.AddComponent<OpacityGroup>().SetAlpha(0.5f);
    Image& image = *panel.GetComponent<Image>();
    image.SetColor(Color(1, 0, 0, 0.8f));
    image.SetType(Image::Type::Filled);
    // Out of range on purpose: the draw item is expected to carry 1.
    image.SetFillAmount(1.7f);
    SceneObject& label = Widget("Label", &panel, {0, 0}, {200, 40});
    // The markup should split the text into two runs, with no empty third run after the closing
    // tag.
    label.AddComponent<Text>().SetText("Hello <color=#00FF00>there</color>");

    auto items = ui.BuildDrawList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].sprite, "Panel");
    // A 200 x 100 panel around (640, 360) starts at 640 - 100 = 540 and 360 - 50 = 310.
    EXPECT_EQ(items[0].screenRect, Rect(540, 310, 200, 100));
    EXPECT_FLOAT_EQ(items[0].fillAmount, 1.f);
    // The image's own alpha times the group's: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(items[0].color.a, 0.4f);
    EXPECT_FLOAT_EQ(items[0].opacity, 0.5f);
    EXPECT_EQ(items[1].kind, DrawItem::Kind::Text);
    ASSERT_EQ(items[1].runs.size(), 2u);
    EXPECT_EQ(items[1].runs[1].text, "there");
    // The tag sets red, green and blue, and the alpha still comes from the group on the parent: 1
    // * 0.5.
    EXPECT_EQ(items[1].runs[1].color, Color(0, 1, 0, 0.5f));
}

TEST_F(EventSystemTest, WorldSpaceLabelsAreDrawnInTheirOwnUnitsAndNeverHit) {
    SceneObject& labelRoot = device.scene().CreateObject("NickLabel");
    Canvas& world = labelRoot.AddComponent<Canvas>();
    world.SetRenderMode(Canvas::RenderMode::WorldSpace);
    world.SetWorldUnitsPerCanvasUnit(0.01f);
    labelRoot.GetComponent<RectNode>()->SetSizeDelta({200, 40});
    labelRoot.GetTransform().SetPosition({5, 2, 3});
    SceneObject& label = Widget("Name", &labelRoot);
    label.GetComponent<RectNode>()->Stretch();
    label.AddComponent<Text>().SetText("Player4821");

    auto items = ui.BuildDrawList();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].worldSpace);
    // The rect stays in canvas units around the canvas's own middle, so 200 x 40 starts at (-100,
    // -20). The scale travels separately: times 0.01 it makes 2 x 0.4 world units.
    EXPECT_EQ(items[0].screenRect, Rect(-100, -20, 200, 40));
    EXPECT_FLOAT_EQ(items[0].worldScale, 0.01f);
    // Index 3 is the translation column, so this is the x of the position set above.
    EXPECT_FLOAT_EQ(items[0].worldTransform[3][0], 5.f);
    // Read as a screen rect, the label's rect would contain (0, 0), so this point shows that hit
    // testing leaves world-space items out.
    EXPECT_EQ(driver.TopmostAt({0, 0}), nullptr);
    EXPECT_EQ(driver.TopmostAt(Center()), nullptr);
}

// Upper is centred at x = 670 and Lower at 640. The point 660 is inside both, while 600 is 70 left
// of Upper's middle and hits Lower alone.
TEST_F(EventSystemTest, TapOnOverlappedWidgetsReachesOnlyTheTopOne) {
    int lower = 0, upper = 0;
    ButtonWidget("Lower").onClick.AddListener([&] { ++lower; });
    ButtonWidget("Upper", nullptr, {30, 0}).onClick.AddListener([&] { ++upper; });

    driver.Tap({660, 360}); // where both are
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 0);
    driver.Tap({600, 360}); // only the lower one
    EXPECT_EQ(lower, 1);

    // A plain panel on top takes the tap and does nothing with it.
    ImageWidget("Blocker", nullptr, {0, 0}, {400, 400});
    driver.Tap({660, 360});
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 1);
}

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameWidget) {
    std::vector<std::string> log;
    auto& a = ImageWidget("A", nullptr, {-200, 0}).AddComponent<EventRecorder>();
    auto& b = ImageWidget("B", nullptr, {200, 0}).AddComponent<EventRecorder>();
    // One log for both widgets, so the order between A's and B's events is recorded too.
    a.log = b.log = &log;

    driver.Press("A");
    driver.MoveTo({645, 360}); // nowhere
    driver.Release("B");
    // A handles drags, so moving far turns the press into a drag: no click, a drop on B.
    EXPECT_EQ(log, (std::vector<std::string>{"A:down", "A:begin", "A:drag", "A:drag", "A:up", "B:drop", "A:end"}));

    log.clear();
    driver.Press("A");
    // A is centred at x = 640 - 200 = 440, so the pointer has moved from 440 to 445.
    driver.MoveTo({445, 360}); // 5 px: below the drag threshold
    driver.Release();
    EXPECT_EQ(log, (std::vector<std::string>{"A:down", "A:up", "A:click"}));
}

TEST_F(EventSystemTest, ClickListsRunInOrderAndRemoveAllEmptiesThem) {
    Button& button = ButtonWidget("Ok");
    std::vector<int> order;
    button.onClick.AddListener([&] { order.push_back(1); });
    // The returned id is what RemoveListener takes further down.
    int second = button.onClick.AddListener([&] { order.push_back(2); });
    button.onClick.AddListener([&] { order.push_back(3); });
    // An action added while the list runs waits for the next click.
    button.onClick.AddListener([&] { button.onClick.AddListener([&] { order.push_back(9); }); });

    ASSERT_TRUE(driver.Tap("Ok"));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    order.clear();
    button.onClick.RemoveListener(second);
    // A path from the canvas finds the same widget as the bare name.
    driver.Tap("Canvas/Ok");
    // 2 was removed by its id, and 9 comes from the listener added during the first click. This
    // click adds another such listener, which again has to wait.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 9}));

    button.onClick.RemoveAllListeners();
    EXPECT_EQ(button.onClick.ListenerCount(), 0);
    order.clear();
    driver.Tap("Ok");
    EXPECT_TRUE(order.empty());

    // With a listener in place, an empty `order` below shows that the button refused the tap, not
    // that its list was empty.
    button.onClick.AddListener([&] { order.push_back(4); });
    button.SetInteractable(false);
    driver.Tap("Ok");
    EXPECT_TRUE(order.empty());
    button.SetInteractable(true);
    // The button itself is interactable again here, so the group alone has to block the tap.
    button.GetObject().AddComponent<OpacityGroup>().SetInteractable(false);
    driver.Tap("Ok");
    EXPECT_TRUE(order.empty());

    // An unknown name makes Tap return false and leaves a line in the log; the test goes on.
    EXPECT_FALSE(driver.Tap("Missing"));
    EXPECT_TRUE(device.log.Contains("[UiDriver] - No widget 'Missing' found."));
}

TEST_F(EventSystemTest, DragReportsBeginMoveAndEndPositions) {
    auto& source = ImageWidget("Source", nullptr, {-300, 0}).AddComponent<EventRecorder>();
    std::vector<std::string> log;
    source.log = &log;

    // Source is centred at x = 640 - 300 = 340, so the press lands on its middle.
    driver.Press({340, 360});
    driver.MoveTo({346, 360}); // below the 10 px threshold: no drag yet
    EXPECT_EQ(log, (std::vector<std::string>{"Source:down"}));
    // 20 px from the press, past the threshold: this one move gives both the begin and the first
    // drag. With the move to 500 and the release at 640 that makes three drags.
    driver.MoveTo({360, 360});
    driver.MoveTo({500, 400});
    driver.Release({640, 360});

    EXPECT_EQ(log, (std::vector<std::string>{"Source:down", "Source:begin", "Source:drag", "Source:drag",
                                             "Source:drag", "Source:up", "Source:end"}));
    // One position for each logged event: 0 down, 1 begin, 2 to 4 drags, 5 up, 6 end.
    ASSERT_EQ(source.positions.size(), 7u);
    EXPECT_EQ(source.positions[1], Vector2(360, 360)); // begin where the threshold was passed
    EXPECT_EQ(source.positions[3], Vector2(500, 400));
    EXPECT_EQ(source.positions[4], Vector2(640, 360)); // the release moves the drag to its point
    EXPECT_EQ(source.positions[6], Vector2(640, 360)); // end
    EXPECT_FALSE(ui.Events().IsPointerDown(0));
}

TEST_F(EventSystemTest, DragFromWidgetToWidgetDropsOnTheTarget) {
    std::vector<std::string> log;
    auto& from = ImageWidget("From", nullptr, {-200, 0}).AddComponent<EventRecorder>();
    auto& to = ImageWidget("To", nullptr, {200, 0}).AddComponent<EventRecorder>();
    from.log = to.log = &log;
    // The checks below look at the first and the last two entries, so they do not depend on how
    // many drags lie between.
    ASSERT_TRUE(driver.Drag("From", "To", 3));
    EXPECT_EQ(log.front(), "From:down");
    EXPECT_EQ(log[log.size() - 2], "To:drop");
    EXPECT_EQ(log.back(), "From:end");
    // To is centred at 640 + 200 = 840, where the finger is let go.
    EXPECT_EQ(to.positions.back(), Vector2(840, 360));
}

// Logs each call before passing it on to Selectable, so the widget still behaves as a normal one
// while the test sees the order of the calls.
class SelectionLog : public Selectable {
public:
    std::vector<std::string>* log = nullptr;
    void OnSelect(BaseEventData& e) override {
        log->push_back("select " + GetObject().Name());
        Selectable::OnSelect(e);
    }
    void OnDeselect(BaseEventData& e) override {
        log->push_back("deselect " + GetObject().Name());
        Selectable::OnDeselect(e);
    }
};

TEST_F(EventSystemTest, SelectionMovesWithDeselectBeforeSelect) {
    std::vector<std::string> log;
    auto& a = ImageWidget("A", nullptr, {-200, 0}).AddComponent<SelectionLog>();
    auto& b = ImageWidget("B", nullptr, {200, 0}).AddComponent<SelectionLog>();
    a.log = b.log = &log;
    int selectEvents = 0;
    b.onSelect.AddListener([&] { ++selectEvents; });

    driver.Tap("A");
    EXPECT_EQ(ui.Events().SelectedObject(), &a.GetObject());
    EXPECT_TRUE(a.IsSelected());
    driver.Tap("A"); // already selected: nothing new
    driver.Tap("B");
    EXPECT_EQ(ui.Events().SelectedObject(), &b.GetObject());
    EXPECT_FALSE(a.IsSelected());
    driver.Tap({640, 700}); // empty space lets the selection go
    EXPECT_EQ(ui.Events().SelectedObject(), nullptr);
    // Selected from code this time, without a pointer.
    a.Select();
    b.GetObject().SetActive(false); // hidden: cannot be selected
    // B must get no select entry from this call. The log shows A deselected once, but does not
    // tell whether this call or ClearSelection did it.
    ui.Events().SetSelected(&b.GetObject());
    ui.Events().ClearSelection();

    EXPECT_EQ(log, (std::vector<std::string>{"select A", "deselect A", "select B", "deselect B", "select A",
                                             "deselect A"}));
    // From the tap on B alone; the attempt while it was hidden adds nothing.
    EXPECT_EQ(selectEvents, 1);
}

TEST_F(EventSystemTest, DisabledSelectedWidgetGivesUpTheSelection) {
    auto& a = ImageWidget("A").AddComponent<Selectable>();
    a.Select();
    ASSERT_EQ(ui.Events().SelectedObject(), &a.GetObject());
    a.GetObject().SetActive(false);
    // No frame runs in between, so the selection has to go at the moment the object is
    // deactivated.
    EXPECT_EQ(ui.Events().SelectedObject(), nullptr);
}

TEST_F(EventSystemTest, SecondFingerIsCountedAndFollowsItsOwnPress) {
    int clicks = 0;
    ButtonWidget("Ok").onClick.AddListener([&] { ++clicks; });
    // A second driver with pointer 1, so that its press is kept apart from the one `driver` holds.
    UiDriver second(device.app, 1);
    // Empty space, yet the finger counts as a touch.
    driver.Press({100, 100});
    EXPECT_EQ(ui.Events().TouchCount(), 1);
    second.Press("Ok");
    EXPECT_EQ(ui.Events().TouchCount(), 2);
    // The first finger lifts before the second; the press on Ok must survive that and still become
    // a click.
    driver.Release();
    second.Release();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(input().TouchCount(), 0);

    // A drag handler sees the second finger when its drag begins (slots ignore such drags).
    int fingersAtBegin = 0;
    class FingerCounter : public Component, public BeginDragHandler, public DragHandler {
    public:
        // Points at the test's counter, which each begin overwrites.
        int* seen = nullptr;
        void OnBeginDrag(PointerEventData&) override { *seen = GetUi(GetApp()).Events().TouchCount(); }
        void OnDrag(PointerEventData&) override {}
    };
    ImageWidget("Slot", nullptr, {-300, 0}).AddComponent<FingerCounter>().seen = &fingersAtBegin;
    // Held down in empty space through the whole drag below, which makes the count at its begin 2.
    // Once it is released, the same drag sees 1.
    second.Press({1200, 100});
    driver.Drag("Slot", "Ok");
    EXPECT_EQ(fingersAtBegin, 2);
    second.Release();
    driver.Drag("Slot", "Ok");
    EXPECT_EQ(fingersAtBegin, 1);
}

TEST_F(EventSystemTest, MouseButtonsArePointersToo) {
    int clicks = 0;
    ButtonWidget("Ok").onClick.AddListener([&] { ++clicks; });
    // The mouse has to be over the button before the press, since button events carry no position
    // here.
    input().SetMousePosition(Center());
    input().PressMouseButton(PointerButton::Right);
    input().ReleaseMouseButton(PointerButton::Right);
    device.Frame();
    EXPECT_EQ(clicks, 0); // buttons answer the left button only
    // Press and release both come before the frame, and that one frame must still turn them into a
    // click.
    input().PressMouseButton(PointerButton::Left);
    input().ReleaseMouseButton(PointerButton::Left);
    device.Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, HoverHighlightsUnderTheMouseAndTheFinger) {
    Button& ok = ButtonWidget("Ok");
    Image& image = *ok.GetComponent<Image>();
    input().SetMousePosition({10, 10});
    input().SetMousePosition({600, 340}); // two moves before a frame make one hover change
    device.Frame();
    // Hover is kept per pointer; the mouse is looked up under the id of its left button.
    EXPECT_EQ(ui.Events().Hovered(MousePointerId(PointerButton::Left)), &ok.GetObject());
    EXPECT_EQ(ok.CurrentState(), Selectable::State::Highlighted);
    EXPECT_EQ(image.Tint(), ok.Colors().highlightedColor);
    // Also parks the mouse away from the button, so that below the finger alone can highlight it.
    input().SetMousePosition({10, 10});
    device.Frame();
    EXPECT_EQ(ok.CurrentState(), Selectable::State::Normal);
    EXPECT_EQ(ui.Events().Hovered(MousePointerId(PointerButton::Left)), nullptr);

    // A finger is over what it presses until it lifts; pressed wins over highlighted.
    driver.Press("Ok");
    EXPECT_TRUE(ok.IsHighlighted());
    EXPECT_EQ(ok.CurrentState(), Selectable::State::Pressed);
    driver.Release();
    EXPECT_FALSE(ok.IsHighlighted());
    // The press also selected the button, and that shows once neither the press nor the hover
    // covers it.
    EXPECT_EQ(ok.CurrentState(), Selectable::State::Selected);
}

TEST_F(EventSystemTest, DestroyedPressTargetIsNoProblem) {
    int clicks = 0;
    Button& button = ButtonWidget("Ok");
    button.onClick.AddListener([&] { ++clicks; });
    driver.Press("Ok");
    // The button goes and a frame runs while the finger is still down, so the release at the same
    // place finds its press target gone and must not click.
    device.app.Destroy(button.GetObject());
    device.Frame();
    driver.Release({640, 360});
    EXPECT_EQ(clicks, 0);
}

} // namespace
} // namespace ew::uitest
