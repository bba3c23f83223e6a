// On the island, with the plan in hand and a piece chosen through the building menu, the build-mode
// turn buttons turn a free preview one builder step per press, whichever way and however long the
// finger stays down.
#include "content/building/BuildingScreen.h"
#include "engine/math/Rotation.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/PlayerBuilder.h"
#include "game/core/MonoSingleton.h"
#include "game/items/Hotbar.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "slice/SliceFixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace ew::building_test {
namespace {

class TurnButtons : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.Enter(0));
        s.room.StepSeconds(1.f);
        helpers = game::MonoSingleton<game::BuildingHelpers>::Instance(s.Device(0));
        ASSERT_NE(helpers, nullptr);
        // The plan the player starts with, in hand.
        auto* hotbar = game::MonoSingleton<game::Hotbar>::Instance(s.Device(0));
        ASSERT_NE(hotbar, nullptr);
        for (std::size_t i = 0; i < hotbar->HotbarSlots().size(); ++i) {
            game::Slot* slot = hotbar->HotbarSlots()[i].Get();
            if (slot && slot->CurrentItem() && slot->CurrentItem()->HasProperty("Allows Building"))
                hotbar->TrySelectSlot(static_cast<int>(i));
        }
        game::PlayerEventHandler* hub = game::GameStatics::Of(s.Device(0)).LocalPlayer.Get();
        ASSERT_TRUE(hub->SelectBuildable.TryStart());
        s.room.Step(2);
        Tap(content::CategoryButtonName(1));
        Tap(fmt::format("{}Foundation", content::kPieceButtonPrefix));
        ASSERT_TRUE(helpers->PreviewExists());
        ASSERT_FALSE(helpers->m_HasSocket) << "nothing stands near the spawn point";
    }

    // A finger down on the button for that many frames, then up.
    void Tap(const std::string& object, int framesDown = 2) {
        UiDriver finger = s.Finger(0, 4);
        const Vector2 at = s.CenterOf(0, object);
        ASSERT_GE(at.x, 0.f) << object << " is on screen";
        finger.Press(at);
        s.room.Step(framesDown);
        finger.Release();
        s.room.Step(1);
    }

    // The preview's turn from the player's own heading, in degrees about the vertical.
    float PreviewYaw() {
        const Quaternion preview = helpers->m_CurrentPreview->GetTransform().Rotation();
        const Quaternion player = game::GameStatics::Of(s.Device(0)).LocalPlayer->GetTransform().Rotation();
        const Vector3 forward = glm::inverse(player) * preview * Vector3(0.f, 0.f, 1.f);
        return std::atan2(forward.x, forward.z) * 180.f / 3.14159265f;
    }

    slice::SliceRoom s{1};
    game::BuildingHelpers* helpers = nullptr;
};

TEST_F(TurnButtons, EachPressTurnsTheFreePreviewOneStep) {
    const std::string left = fmt::format("{} Button", content::kTurnLeftButtonName);
    const std::string right = fmt::format("{} Button", content::kTurnRightButtonName);
    struct Case {
        const char* name;
        const std::string* button;
        int framesDown;
        float offset; // the builder's turn after the press
        float yaw;    // the preview against the player
    };
    const Case cases[] = {
        {"right", &right, 2, 120.f, 120.f},
        {"right, held for half a second", &right, 30, 240.f, -120.f},
        {"left", &left, 2, 120.f, 120.f},
        {"left again", &left, 2, 0.f, 0.f},
    };
    EXPECT_NEAR(PreviewYaw(), 0.f, 0.5f);
    for (const Case& c : cases) {
        Tap(*c.button, c.framesDown);
        EXPECT_FLOAT_EQ(helpers->m_RotationOffset, c.offset) << c.name;
        EXPECT_NEAR(PreviewYaw(), c.yaw, 0.5f) << c.name;
    }
}

} // namespace
} // namespace ew::building_test
