/*
 * Checks the on-screen message list: each pushed message becomes a child object made from the line
 * template, stays for a while, fades through its group's opacity and is then destroyed. The tests
 * push messages, advance the app in fixed steps and look at the children of the list. Children are
 * in push order, so when a line is destroyed the later ones move down an index.
 */
#include "content/screens/InventoryScreen.h"
#include "engine/ui/Ui.h"
#include "game/frontend/LogTemplate.h"
#include "game/frontend/MessageDisplayer.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

namespace ew::game {
namespace {

// Builds the smallest scene that can lay lines out: a canvas, and under it a list with a vertical
// layout. The scene owns the displayer, and list merely points to it, so it is valid as long as
// device is.
class MessageDisplayerTest : public ::testing::Test {
public:
    MessageDisplayerTest() {
        SceneObject& canvasObject = device.scene().CreateObject("Canvas");
        canvasObject.AddComponent<Canvas>();
        SceneObject& listObject = device.scene().CreateObject("MessageList", &canvasObject);
        EnsureRectNode(listObject);
        listObject.AddComponent<VerticalLayoutGroup>();
        list = &listObject.AddComponent<MessageDisplayer>();
        list->m_LogTemplate = content::MessageLineTemplate();
    }

    // Looks the child up anew on each call. Do not keep the reference across Run, which may
    // destroy the line.
    SceneObject& Line(size_t i) { return *list->GetObject().Children().at(i); }
    Text& TextOf(size_t i) { return *Line(i).GetComponentInChildren<Text>(true); }
    // Needs a line whose template has a group.
    float OpacityOf(size_t i) { return Line(i).GetComponent<LogTemplate>()->Group()->Alpha(); }
    size_t LineCount() const { return list->GetObject().Children().size(); }

    testkit::TestDevice device;
    MessageDisplayer* list = nullptr;
};

TEST_F(MessageDisplayerTest, LinesStackInOrderWithTheirTextColourAndHeight) {
    list->PushMessage("Picked up <color=yellow>Stone</color> x 3", Color(0, 0, 0, 0), 16.f);
    list->PushMessage("Storage Box is used by another player!", Color(1, 0, 0, 1), 20.f);
    ASSERT_EQ(LineCount(), 2u);

    // An all-zero colour is the list's yellow, at full opacity; markup is read.
    EXPECT_EQ(TextOf(0).GetColor(), Color(1.f, 0.9216f, 0.0157f, 1.f));
    EXPECT_FLOAT_EQ(OpacityOf(0), 1.f);
    EXPECT_EQ(TextOf(0).PlainText(), "Picked up Stone x 3");
    EXPECT_FLOAT_EQ(Line(0).GetComponent<LayoutElement>()->PreferredHeight(), 16.f);

    EXPECT_EQ(TextOf(1).GetColor(), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(Line(1).GetComponent<LayoutElement>()->PreferredHeight(), 20.f);
    // The newest is last, below the first.
    GetUi(device.app).ApplyLayouts();
    // Screen y grows upward, so the lower line has the smaller y. The positions mean something
    // only after the layouts were applied.
    EXPECT_LT(EnsureRectNode(Line(1)).ScreenCenter().y, EnsureRectNode(Line(0)).ScreenCenter().y);
}

TEST_F(MessageDisplayerTest, ALineStaysThreeSecondsThenFadesAndIsDestroyed) {
    // Half opacity: 3 s, then 0.5 / 0.3 = 1.67 s of fading.
    list->PushMessage("half", Color(1, 1, 1, 0.5f), 16.f);
    list->PushMessage("full", Color(1, 1, 1, 1.f), 16.f);
    EXPECT_FLOAT_EQ(OpacityOf(0), 0.5f);
    EXPECT_EQ(TextOf(0).GetColor().a, 1.f); // the text itself is opaque; the group fades

    // Stops one step short of the 3 s, when the opacity must not have moved yet.
    device.app.Run(2.98f, 0.02f);
    EXPECT_FLOAT_EQ(OpacityOf(0), 0.5f);
    device.app.Run(1.f, 0.02f);
    // At 3.98 s the line has faded for 0.98 s at 0.3 per second, which leaves about 0.206. The
    // tolerance of 0.03 equals 0.1 s of fading, or five steps.
    EXPECT_NEAR(OpacityOf(0), 0.5f - 0.3f * 0.98f, 0.03f);
    device.app.Run(0.62f, 0.02f); // 4.6 s: nearly gone
    ASSERT_EQ(LineCount(), 2u);
    EXPECT_GT(OpacityOf(0), 0.f);
    device.app.Run(0.2f, 0.02f); // 4.8 s: a frame or two past 4.67 s
    ASSERT_EQ(LineCount(), 1u);
    // The half line is gone, so index 0 now means the second message.
    EXPECT_EQ(TextOf(0).GetText(), "full");

    // From full opacity it takes 3 s + 3.33 s.
    device.app.Run(6.2f - 4.8f, 0.02f);
    EXPECT_EQ(LineCount(), 1u);
    device.app.Run(0.3f, 0.02f);
    EXPECT_EQ(LineCount(), 0u);
}

TEST_F(MessageDisplayerTest, ATemplateWithoutTextOrGroupShowsNothing) {
    // The template has a LogTemplate and a Text, but the two are not connected and there is no
    // group. The line object is still created; its text stays empty.
    list->m_LogTemplate = ObjectTemplate{"UI/Bare", "Bare", [](SceneObject& root) {
                                             EnsureRectNode(root);
                                             root.AddComponent<LogTemplate>();
                                             root.GetScene().CreateObject("Text", &root).AddComponent<Text>();
                                         }};
    list->PushMessage("lost", Color(1, 1, 1, 1), 16.f);
    ASSERT_EQ(LineCount(), 1u);
    EXPECT_EQ(TextOf(0).GetText(), "");
    // 8 s is well past the 6.33 s after which a line at full opacity would be gone.
    device.app.Run(8.f, 0.02f);
    EXPECT_EQ(LineCount(), 1u); // nothing shown, nothing faded
}

} // namespace
} // namespace ew::game
