// Dragging the layout editor's buttons: a button follows the finger by physics, stops against
// another instead of covering it, stays on the screen, is fixed where it is let go, and does not
// move for a drag begun with two fingers. Then the whole way through the menu: a dragged layout
// saved, restored on the next start, and reset.
#include "SettingsFixture.h"

#include "content/scenes/GameControls.h"
#include "game/frontend/ButtonDrag.h"
#include "game/frontend/ButtonPhysics.h"
#include "game/frontend/SetButtonsManager.h"

#include <algorithm>
#include <cmath>

namespace ew::testkit {
namespace {

constexpr float kRadius = 50.f; // the buttons are 100 units round

// Two round buttons on an area that covers the 1280 x 720 screen, one canvas unit a pixel.
struct DragRig {
    DragRig() {
        GetUi(device.app).SetScreenSize({1280.f, 720.f});
        SceneObject& canvas = device.scene().CreateObject("Canvas");
        canvas.AddComponent<Canvas>().SetReferenceResolution({1280.f, 720.f});
        SceneObject& areaObject = device.scene().CreateObject("Area", &canvas);
        area = &EnsureRectNode(areaObject);
        area->Stretch();
        physics = &areaObject.AddComponent<game::ButtonPhysics>();
        a = &Button(areaObject, "A", {-300.f, 0.f});
        b = &Button(areaObject, "B", {100.f, 0.f});
        device.Frame();
    }
    RectNode& Button(SceneObject& parent, const std::string& name, Vector2 at) {
        SceneObject& o = device.scene().CreateObject(name, &parent);
        RectNode& node = PlaceRect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, at, {2.f * kRadius, 2.f * kRadius});
        AddImage(o, "UI/Button Circle", Color::white);
        auto& drag = o.AddComponent<game::ButtonDrag>();
        drag.m_DraggedButtonRT = Ref<RectNode>(node);
        drag.m_ParentCanvasRT = Ref<RectNode>(*area);
        drag.m_Round = true;
        return node;
    }
    // Press on `button`, move the finger by `by` over `frames` frames, hold a second, let go.
    void Drag(UiDriver& finger, RectNode& button, Vector2 by, int frames = 20) {
        const Vector2 from = button.ScreenCenter();
        finger.Press(from);
        for (int f = 1; f <= frames; ++f) {
            finger.MoveTo(from + by * (static_cast<float>(f) / static_cast<float>(frames)));
            device.Frame();
        }
        device.Frame(50);
        finger.Release();
        device.Frame();
    }

    TestDevice device;
    RectNode* area = nullptr;
    game::ButtonPhysics* physics = nullptr;
    RectNode* a = nullptr;
    RectNode* b = nullptr;
};

TEST(ButtonDragTest, AButtonFollowsTheFingerAndStaysWhereItIsLetGo) {
    DragRig rig;
    UiDriver finger(rig.device.app);
    rig.Drag(finger, *rig.a, {-200.f, 150.f});
    EXPECT_NEAR(rig.a->AnchoredPosition().x, -500.f, 1.f);
    EXPECT_NEAR(rig.a->AnchoredPosition().y, 150.f, 1.f);
    EXPECT_FALSE(rig.physics->IsDynamic(*rig.a)) << "fixed once let go";
    EXPECT_EQ(rig.b->AnchoredPosition(), Vector2(100.f, 0.f));
    const Vector2 left = rig.a->AnchoredPosition();
    rig.device.Frame(30);
    EXPECT_EQ(rig.a->AnchoredPosition(), left);
    EXPECT_EQ(rig.a->Rotation(), 0.f);
}

TEST(ButtonDragTest, ADraggedButtonStopsAgainstAnotherInsteadOfCoveringIt) {
    DragRig rig;
    UiDriver finger(rig.device.app);
    // Straight through B's middle and beyond.
    rig.Drag(finger, *rig.a, {400.f, 0.f});
    const float gap = glm::distance(rig.a->AnchoredPosition(), rig.b->AnchoredPosition());
    EXPECT_GE(gap, 2.f * kRadius - 1.f) << "the two overlap";
    EXPECT_EQ(rig.b->AnchoredPosition(), Vector2(100.f, 0.f)) << "the other one stays fixed";
    // A button pressed against the other slides round it toward a finger that passes over it.
    rig.Drag(finger, *rig.a, {400.f, 140.f});
    EXPECT_GT(rig.a->AnchoredPosition().x, rig.b->AnchoredPosition().x);
    EXPECT_GE(glm::distance(rig.a->AnchoredPosition(), rig.b->AnchoredPosition()), 2.f * kRadius - 1.f);
}

TEST(ButtonDragTest, AButtonDraggedPastTheEdgeStaysWhollyOnTheScreen) {
    DragRig rig;
    UiDriver finger(rig.device.app);
    // The finger ends on the screen's edge: the button's middle would be off it.
    rig.Drag(finger, *rig.a, {-339.f, 359.f});
    const Rect onScreen = rig.a->ScreenRect();
    EXPECT_GE(onScreen.xMin(), -0.5f);
    EXPECT_LE(onScreen.yMax(), 720.5f);
    EXPECT_NEAR(onScreen.xMin(), 0.f, 1.f);
    EXPECT_NEAR(onScreen.yMax(), 720.f, 1.f);
}

TEST(ButtonDragTest, ADragBegunWithTwoFingersOnTheScreenDoesNotMoveTheButton) {
    DragRig rig;
    UiDriver thumb(rig.device.app, 1), finger(rig.device.app, 2);
    thumb.Press(Vector2(640.f, 650.f)); // resting on the empty top of the screen
    rig.Drag(finger, *rig.a, {-200.f, 150.f});
    EXPECT_EQ(rig.a->AnchoredPosition(), Vector2(-300.f, 0.f));
    thumb.Release();
    rig.device.Frame();
    // One finger again: the same drag moves it.
    rig.Drag(finger, *rig.a, {-200.f, 150.f});
    EXPECT_NEAR(rig.a->AnchoredPosition().x, -500.f, 1.f);
}

// The editor's buttons in the menu, by name.
RectNode* EditorButton(SettingsPhone& phone, const std::string& name) {
    SceneObject* editor = phone.Find(content::kLayoutEditorName);
    if (!editor) return nullptr;
    Transform* t = editor->GetTransform().Find(content::kLayoutAreaName);
    Transform* button = t ? t->Find(content::ControlButtonObject(name)) : nullptr;
    return button ? button->GetObject().GetComponent<RectNode>() : nullptr;
}

TEST(ButtonDragTest, ALayoutDraggedInTheMenuIsSavedRestoredOnTheNextStartAndReset) {
    DataFolder folder("layout-restart");
    // Crouch, at the left end of the buttons: nothing lies left of it.
    const std::vector<content::ControlButtonLook> looks = content::ControlButtonLooks();
    const auto crouch = std::find_if(looks.begin(), looks.end(), [](const auto& l) { return l.name == "Crouch"; });
    ASSERT_NE(crouch, looks.end());
    const content::ControlButtonLook crouchLook = *crouch;
    const auto index = static_cast<size_t>(crouch - looks.begin());
    Vector2 dragged{0.f};
    {
        SettingsPhone phone(folder.path);
        phone.OpenMenu();
        ASSERT_TRUE(phone.Press("Settings", "MainUI"));
        ASSERT_TRUE(phone.Press(content::kControlsOpenName));
        phone.Frame();
        RectNode* button = EditorButton(phone, crouchLook.name);
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->AnchoredPosition(), crouchLook.position);
        UiDriver finger(phone.app);
        const Vector2 from = button->ScreenCenter();
        finger.Press(from);
        for (int f = 1; f <= 20; ++f) {
            finger.MoveTo(from + Vector2(-400.f, 100.f) * (static_cast<float>(f) / 20.f));
            phone.Frame();
        }
        phone.Frame(40);
        finger.Release();
        phone.Frame();
        dragged = button->AnchoredPosition();
        EXPECT_GT(glm::distance(dragged, crouchLook.position), 300.f);
        ASSERT_TRUE(phone.Press(content::kLayoutSaveName));
        EXPECT_EQ(game::SetButtonsManager::ReadLayout(phone.app.Prefs().GetString("CUSTOM_BUTTONS_POS")).at(index), dragged);
    }
    SettingsPhone again(folder.path);
    again.OpenMenu();
    ASSERT_TRUE(again.Press("Settings", "MainUI"));
    ASSERT_TRUE(again.Press(content::kControlsOpenName));
    again.Frame();
    RectNode* button = EditorButton(again, crouchLook.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->AnchoredPosition(), dragged);
    ASSERT_TRUE(again.Press(content::kLayoutResetName));
    EXPECT_EQ(button->AnchoredPosition(), crouchLook.position);
    EXPECT_FALSE(again.app.Prefs().HasKey("CUSTOM_BUTTONS_POS"));
}

} // namespace
} // namespace ew::testkit
