/*
 * Checks how a RectNode's anchors, pivot, size, scale and rotation become a screen rectangle, and
 * how that geometry decides which widget a point hits. Coordinates start at the bottom-left with y
 * going up, and the fixture's canvas is 1280 x 720 with its centre at (640, 360). Widgets start
 * with anchors and pivot at 0.5, and the tests change those afterwards, so the expected numbers
 * follow from the final settings. Hit tests ask the driver for the topmost widget, which also
 * depends on drawing order, raycast flags and masks.
 */
#include "UiFixture.h"


namespace ew::uitest {
namespace {

// Compares with a tolerance, because scaling and rotation leave small float errors that an exact
// Rect comparison would reject.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

using RectNodeTest = UiTest;

TEST_F(RectNodeTest, ScreenRectanglesFollowAnchorsPivotsAndNesting) {
    // build gets the fixture when the loop reaches the case, so nothing is created while the table
    // is being filled. Widgets of earlier cases stay on the canvas but do not affect later
    // rectangles.
    struct Case {
        const char* name;
        std::function<RectNode&(UiTest&)> build;
        Rect expected;
    };
    auto node = [](SceneObject& o) -> RectNode& { return *o.GetComponent<RectNode>(); };
    std::vector<Case> cases = {
        {"centred on the canvas", [&](UiTest& t) -> RectNode& { return node(t.Widget("a")); }, {590, 310, 100, 100}},
        {"top-right corner, pivot at its own corner",
         [&](UiTest& t) -> RectNode& {
             // Anchor (1280, 720) plus (-10, -10) puts the pivot at (1270, 710). As the pivot is
             // the top-right corner, the rectangle starts 200 left and 100 below, at (1070, 610).
             RectNode& n = node(t.Widget("b", nullptr, {-10, -10}, {200, 100}));
             n.SetAnchors({1, 1}, {1, 1});
             n.SetPivot({1, 1});
             return n;
         },
         {1070, 610, 200, 100}},
        {"stretched along the bottom edge",
         [&](UiTest& t) -> RectNode& {
             // With anchors apart on x, the size delta is added to the anchored span: 1280 - 40 =
             // 1240 wide. On y the anchors coincide, so 50 is the plain height.
             RectNode& n = node(t.Widget("c", nullptr, {0, 20}, {-40, 50}));
             n.SetAnchors({0, 0}, {1, 0});
             n.SetPivot({0.5f, 0});
             return n;
         },
         {20, 20, 1240, 50}},
        {"child at its parent's bottom-left corner",
         [&](UiTest& t) -> RectNode& {
             RectNode& parent = node(t.Widget("d", nullptr, {-10, -10}, {200, 100}));
             parent.SetAnchors({1, 1}, {1, 1});
             parent.SetPivot({1, 1});
             // Anchors refer to the parent's rectangle, not the canvas: the parent's corner (1070,
             // 610) plus (10, 10) gives (1080, 620).
             RectNode& child = node(t.Widget("d1", &parent.GetObject(), {10, 10}, {30, 20}));
             child.SetAnchors({0, 0}, {0, 0});
             child.SetPivot({0, 0});
             return child;
         },
         {1080, 620, 30, 20}},
        {"child stretched inside its parent with a margin",
         [&](UiTest& t) -> RectNode& {
             RectNode& parent = node(t.Widget("e", nullptr, {-10, -10}, {200, 100}));
             parent.SetAnchors({1, 1}, {1, 1});
             parent.SetPivot({1, 1});
             RectNode& child = node(t.Widget("e1", &parent.GetObject()));
             child.Stretch();
             // Stretching fills the parent, and -20 on each axis then leaves a margin of 10 on
             // every side: 180 x 80 starting at (1080, 620).
             child.SetSizeDelta({-20, -20});
             return child;
         },
         {1080, 620, 180, 80}},
        {"child of a parent scaled by 2",
         [&](UiTest& t) -> RectNode& {
             RectNode& parent = node(t.Widget("f"));
             parent.SetScale(2.f);
             // The parent's scale applies to the child's offset as well as its size: 10 becomes
             // 20, so the centre is (660, 360) and the side is 20.
             return node(t.Widget("f1", &parent.GetObject(), {10, 0}, {10, 10}));
         },
         {650, 350, 20, 20}},
        {"turned a quarter",
         [&](UiTest& t) -> RectNode& {
             RectNode& n = node(t.Widget("g", nullptr, {0, 0}, {200, 100}));
             // ScreenRect is the upright box around the turned node, so a quarter turn swaps width
             // and height about the centre.
             n.SetRotation(90.f);
             return n;
         },
         {590, 260, 100, 200}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRect(c.build(*this).ScreenRect(), c.expected);
    }
}

TEST_F(RectNodeTest, PivotFollowsAScreenPointInsideAScaledParent) {
    // A dragged picture under a parent scaled by 2 and turned a quarter still lands on the finger.
    SceneObject& parent = Widget("Parent", nullptr, {100, 0});
    parent.GetComponent<RectNode>()->SetScale(2.f);
    parent.GetComponent<RectNode>()->SetRotation(90.f);
    RectNode& picture = *Widget("Picture", &parent, {0, 0}, {10, 10}).GetComponent<RectNode>();
    // The parent's pivot is at (740, 360), so the target lies (-440, 140) away on screen. The
    // local position has to undo both the turn and the doubling. The picture's pivot is its
    // middle, so ScreenCenter should return the same point.
    picture.SetPivotScreenPosition({300, 500});
    Vector2 centre = picture.ScreenCenter();
    EXPECT_NEAR(centre.x, 300.f, 1e-3f);
    EXPECT_NEAR(centre.y, 500.f, 1e-3f);
}

TEST_F(RectNodeTest, CanvasScalesWithTheScreen) {
    RectNode& n = *Widget("corner", nullptr, {-10, -10}, {200, 100}).GetComponent<RectNode>();
    n.SetAnchors({1, 1}, {1, 1});
    n.SetPivot({1, 1});
    // The node is not touched after the resize. Its offsets double along with its size: 2560 - 20
    // - 400 = 2140 and 1440 - 20 - 200 = 1220.
    ui.SetScreenSize({2560, 1440});
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.f);
    ExpectRect(n.ScreenRect(), {2140, 1220, 400, 200});

    // A wider screen than the reference, matched half way on a log scale: sqrt(2 * 1) = 1.414.
    ui.SetScreenSize({2560, 720});
    EXPECT_NEAR(canvas->ScaleFactor(), std::sqrt(2.f), 1e-5f);
    // A match of 1 uses the height alone: 720 / 720 = 1, so the canvas becomes 2560 units wide
    // instead of being scaled up.
    canvas->SetMatchWidthOrHeight(1.f);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.f);
    EXPECT_FLOAT_EQ(canvas->Size().x, 2560.f);

    ui.SetScreenSize({0, 100}); // ignored
    EXPECT_EQ(ui.ScreenSize(), Vector2(2560, 720));
}

TEST_F(RectNodeTest, HitTestingFindsTheWidgetUnderThePoint) {
    // A panel whose pivot is its bottom-left corner, at the canvas centre: 640..840 x 360..560.
    SceneObject& panel = ImageWidget("Panel", nullptr, {0, 0}, {200, 200});
    panel.GetComponent<RectNode>()->SetPivot({0, 0});
    // A child in the panel's top-right quarter: 740..840 x 460..560.
    SceneObject& child = ImageWidget("Child", &panel, {0, 0}, {100, 100});
    RectNode& cn = *child.GetComponent<RectNode>();
    cn.SetAnchors({1, 1}, {1, 1});
    cn.SetPivot({1, 1});
    // A square turned 45 degrees around (300, 300): its bounding box corners are outside it.
    SceneObject& diamond = ImageWidget("Diamond", nullptr, {-340, -60}, {100, 100});
    // Its centre is (640 - 340, 360 - 60) = (300, 300), and half a diagonal is 70.7. At (345, 345)
    // the offsets add up to 90, more than 70.7, so that point is outside the turned square.
    diamond.GetComponent<RectNode>()->SetRotation(45.f);

    struct Case { Vector2 point; SceneObject* expected; };
    Case cases[] = {
        {{630, 400}, nullptr},  // left of the panel: the pivot moved it right of the centre
        {{650, 370}, &panel},   // the panel, outside the child
        {{800, 500}, &child},   // the child, drawn over the panel
        {{840, 500}, nullptr},  // the right edge belongs to the next pixel
        {{300, 300}, &diamond}, // the diamond's centre
        {{345, 345}, nullptr},  // inside its bounding box, outside the turned square
        {{300, 365}, &diamond}, // its top tip reaches 70.7 up
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(driver.TopmostAt(c.point), c.expected);
    }
}

// Both images cover the same area, and the one created later is on top. Each switch is put back
// before the next, so each check shows the effect of one setting.
TEST_F(RectNodeTest, HiddenAndNonTargetGraphicsAreNotHit) {
    SceneObject& below = ImageWidget("Below");
    SceneObject& above = ImageWidget("Above");
    EXPECT_EQ(driver.TopmostAt(Center()), &above);

    above.GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_EQ(driver.TopmostAt(Center()), &below);
    above.GetComponent<Image>()->SetRaycastTarget(true);

    above.GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(driver.TopmostAt(Center()), &below);
    above.GetComponent<Image>()->SetEnabled(true);

    above.AddComponent<OpacityGroup>().SetBlocksRaycasts(false);
    EXPECT_EQ(driver.TopmostAt(Center()), &below);

    // The group on the upper image still lets hits through, so with the lower one inactive nothing
    // is left to hit.
    below.SetActive(false);
    EXPECT_EQ(driver.TopmostAt(Center()), nullptr);
}

// The viewport spans 590..690 x 310..410 and has no image, so a point that misses the item finds
// nothing. The first point is the item's own centre, hidden by the mask alone.
TEST_F(RectNodeTest, MaskClipsHitsToTheViewport) {
    SceneObject& viewport = Widget("Viewport", nullptr, {0, 0}, {100, 100});
    viewport.AddComponent<RectMask>();
    SceneObject& item = ImageWidget("Item", &viewport, {0, 100}, {100, 100}); // above the viewport
    EXPECT_EQ(driver.TopmostAt({640, 460}), nullptr);
    // The item now spans 330..430 in y: 400 is inside both rectangles, while 420 is inside the
    // item but above the viewport's edge at 410.
    item.GetComponent<RectNode>()->SetAnchoredPosition({0, 20});
    EXPECT_EQ(driver.TopmostAt({640, 400}), &item);
    EXPECT_EQ(driver.TopmostAt({640, 420}), nullptr); // the item's top part is clipped
}

} // namespace
} // namespace ew::uitest
