// The crosshair rays in a small physics scene: what is published on the hub, which hover operations
// an interactable hears, and the interaction through the interact button.
#include "player/InputFixture.h"

namespace ew::game::inputtest {
namespace {

using Calls = std::vector<std::string>;

// The camera looks along +Z; its ray starts on the near plane, 0.3 m in front of it.
class RaycastTest : public ::testing::Test {
protected:
    RaycastTest() {
        rig.raycast->SetWorldCamera(rig.camera);
        rig.Box("Box", {0.f, 0.f, 1.f}, 0.5f, true);   // front face 0.45 m along the ray
        rig.Box("Anvil", {3.f, 0.f, 1.f}, 0.5f, true);
        rig.Box("Wall", {6.f, 0.f, 1.f}, 0.5f, false);
        Sky();
    }
    void Sky() { rig.CameraAt({-5.f, 0.f, 0.f}); }
    void AtBox() { rig.CameraAt({0.f, 0.f, 0.f}); }
    void AtAnvil() { rig.CameraAt({3.f, 0.f, 0.f}); }
    void AtWall() { rig.CameraAt({6.f, 0.f, 0.f}); }
    Calls TakeCalls() {
        Calls out;
        out.swap(rig.calls);
        return out;
    }
    SceneObject* Looked() const {
        auto& data = rig.player->RaycastData.Get();
        return data ? data->HitObject.Get() : nullptr;
    }

    InputRig rig;
};

TEST_F(RaycastTest, FromTheSkyAnObjectHearsUpdatesEveryFrameAndNeverStart) {
    rig.Frame(2);
    EXPECT_EQ(rig.player->RaycastData.Get(), nullptr);
    AtBox();
    rig.Frame(3);
    EXPECT_EQ(TakeCalls(), (Calls{"Update:Box", "Update:Box", "Update:Box"}));
    ASSERT_NE(Looked(), nullptr);
    EXPECT_EQ(Looked()->Name(), "Box");
    EXPECT_TRUE(rig.player->RaycastData.Get()->ObjectIsInteractable);
}

TEST_F(RaycastTest, StraightFromOneInteractableToAnotherStartsTheNewOneOnce) {
    AtBox();
    rig.Frame();
    AtAnvil();
    rig.Frame(3);
    EXPECT_EQ(TakeCalls(), (Calls{"Update:Box", "Start:Anvil", "Update:Anvil", "Update:Anvil"}));
}

TEST_F(RaycastTest, OnlyLeavingAllCollidersEnds) {
    AtBox();
    rig.Frame();
    // A plain collider in between: no end for the box, and the anvil after it gets no start.
    AtWall();
    rig.Frame();
    EXPECT_FALSE(rig.player->RaycastData.Get()->ObjectIsInteractable);
    AtAnvil();
    rig.Frame();
    Sky();
    rig.Frame(2);
    EXPECT_EQ(TakeCalls(), (Calls{"Update:Box", "Update:Anvil", "End:Anvil"}));
    EXPECT_EQ(rig.player->RaycastData.Get(), nullptr);
}

TEST_F(RaycastTest, InteractButtonUsesTheObjectUnderTheCrosshairInOrderWithItsHover) {
    rig.handler->InteractAction(true); // nothing looked at: nothing used, and still no failure
    rig.handler->InteractAction(false);
    AtBox();
    rig.Frame();
    rig.handler->InteractAction(true);
    rig.Frame();
    rig.handler->InteractAction(false);
    Sky();
    rig.Frame();
    EXPECT_EQ(TakeCalls(), (Calls{"Update:Box", "Interact:Box", "Update:Box", "End:Box"}));

    AtWall();
    rig.Frame();
    EXPECT_TRUE(rig.player->InteractOnce.Try()); // a plain collider: nothing to use, still succeeds
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(RaycastTest, TriggersAndMaskedLayersAreSeenThrough) {
    SceneObject& glass = rig.Box("Trigger", {0.f, 0.f, 0.5f}, 0.2f, true);
    glass.GetComponent<BoxCollider>()->SetTrigger(true);
    rig.Box("Ghost", {0.f, 0.f, 0.6f}, 0.2f, true, 5);
    rig.raycast->m_LayerMask = kAllLayers & ~LayerBit(5);
    AtBox();
    rig.Frame();
    ASSERT_NE(Looked(), nullptr);
    EXPECT_EQ(Looked()->Name(), "Box");
    EXPECT_EQ(TakeCalls(), (Calls{"Update:Box"}));
}

TEST_F(RaycastTest, ADisabledInteractableIsAPlainCollider) {
    AtBox();
    rig.scene().FindObject("Box")->GetComponent<RecordingInteractable>()->SetEnabled(false);
    rig.Frame();
    ASSERT_NE(Looked(), nullptr);
    EXPECT_FALSE(rig.player->RaycastData.Get()->ObjectIsInteractable);
    rig.handler->InteractAction(true);
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(RaycastTest, TheAimRayHasItsOwnLengthAndMaskAndSwitchesOff) {
    rig.Box("Far", {-5.f, 0.f, 2.5f}, 0.5f, false, 3); // 1.95 m along the sky ray
    rig.raycast->SetAimRayLength(3.f);
    rig.Frame();
    EXPECT_EQ(rig.player->RaycastData.Get(), nullptr); // beyond the 1.5 m interaction ray
    ASSERT_NE(rig.player->AimRaycast.Get(), nullptr);
    EXPECT_EQ(rig.player->AimRaycast.Get()->HitObject.Get()->Name(), "Far");
    EXPECT_NEAR(rig.player->AimRaycast.Get()->HitInfo.distance, 1.95f, 1e-3f);

    rig.raycast->m_AimLayerMask = ~LayerBit(3);
    rig.Frame();
    EXPECT_EQ(rig.player->AimRaycast.Get(), nullptr);

    rig.raycast->m_AimLayerMask = kAllLayers;
    for (float off : {0.f, -1.f}) {
        rig.raycast->SetAimRayLength(3.f);
        rig.Frame();
        ASSERT_NE(rig.player->AimRaycast.Get(), nullptr);
        rig.raycast->SetAimRayLength(off);
        rig.Frame();
        EXPECT_EQ(rig.player->AimRaycast.Get(), nullptr) << "aim length " << off;
    }
}

TEST_F(RaycastTest, CloseToAnObjectBelowTheThreshold) {
    struct Case {
        float boxZ;
        bool close;
    };
    // The box's front face is 0.25 m before its centre, the ray starts 0.3 m in front of the camera.
    const Case cases[] = {{1.f, true}, {1.5f, true}, {1.6f, false}, {5.f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxZ);
        rig.CameraAt({20.f, 0.f, 0.f});
        rig.Box("Probe", {20.f, 0.f, c.boxZ});
        rig.Frame();
        EXPECT_EQ(rig.player->IsCloseToAnObject.Get(), c.close);
        rig.app.Destroy(*rig.scene().FindObject("Probe")); // gone at the end of the next frame
        rig.Frame(2);
        EXPECT_FALSE(rig.player->IsCloseToAnObject.Get());
    }
}

TEST_F(RaycastTest, FallingAsleepForgetsWhatWasLookedAt) {
    AtBox();
    rig.Frame();
    ASSERT_NE(rig.player->RaycastData.Get(), nullptr);
    rig.player->Sleep.ForceStart();
    EXPECT_EQ(rig.player->RaycastData.Get(), nullptr);
    EXPECT_EQ(TakeCalls(), (Calls{"Update:Box"}));
}

TEST_F(RaycastTest, WithoutAWorldCameraNothingIsCast) {
    rig.raycast->SetWorldCamera(nullptr);
    AtBox();
    rig.Frame(2);
    EXPECT_EQ(rig.player->RaycastData.Get(), nullptr);
    EXPECT_EQ(TakeCalls(), Calls{});
    rig.raycast->SetWorldCamera(rig.camera);
    rig.Frame();
    EXPECT_EQ(TakeCalls(), (Calls{"Update:Box"}));
}

TEST_F(RaycastTest, AnInteractableDestroyedWhileLookedAtIsNeverCalledAgain) {
    AtBox();
    rig.Frame();
    rig.app.Destroy(*rig.scene().FindObject("Box")); // still there until this frame ends
    rig.Frame();
    rig.handler->InteractAction(true);
    Sky();
    rig.Frame();
    EXPECT_EQ(TakeCalls(), (Calls{"Update:Box", "Update:Box"}));
}

} // namespace
} // namespace ew::game::inputtest
