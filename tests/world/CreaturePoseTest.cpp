/*
 * Checks that a creature's model moves with its animation, using a deer built from the registered
 * templates. Each case makes a fresh device, lets the deer stand for a few frames, then sets an
 * animator parameter or takes its health to zero through the event hub. The model's local height
 * over fifty frames, and its angles after the last, are compared with the expected pose.
 */
#include "content/creatures/CreatureTemplates.h"
#include "engine/animation/Animator.h"
#include "engine/core/Core.h"
#include "engine/math/Rotation.h"
#include "game/core/AIEventHandler.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ew::content {
namespace {

// One deer made on this device alone, its mind switched off: the test plays its animation.
struct PoseDevice : testkit::TestDevice {
    PoseDevice() {
        RegisterCreatureTemplates(app);
        deer = app.Instantiate(std::string("Animals/") + kDeerName, Vector3(0.f), IdentityRotation());
        model = deer ? deer->GetTransform().Find("Model") : nullptr;
        // With no deer the model is null too, so the test's one check on model covers both.
        if (!deer) return;
        // An enabled brain could set the same animator parameters and undo what the test plays.
        deer->GetComponent<game::AIBrain>()->SetEnabled(false);
        deer->GetComponent<game::AISettings>()->SetEnabled(false);
    }
    Animator& Animation() { return *deer->GetComponent<Animator>(); }
    SceneObject* deer = nullptr;
    Transform* model = nullptr;
};

TEST(CreaturePose, TheModelShowsWhatTheAnimationPlays) {
    struct Case { const char* what; const char* parameter; bool die; };
    const Case cases[] = {{"walking", "Walk", false}, {"grazing", "Eat", false}, {"dead", nullptr, true}};
    for (const Case& c : cases) {
        PoseDevice d;
        ASSERT_NE(d.model, nullptr);
        d.Frame(5);
        EXPECT_NEAR(d.model->LocalPosition().y, 0.f, 1e-4f) << c.what << ": standing still at first";
        if (c.parameter) d.Animation().SetBool(c.parameter, true);
        if (c.die) d.deer->GetComponent<game::AIEventHandler>()->Health.Set(0.f);
        // Starting limits are crossed over so that the first sampled height replaces both.
        float lowest = 1.f, highest = -1.f;
        for (int f = 0; f < 50; ++f) {
            d.Frame();
            lowest = std::min(lowest, d.model->LocalPosition().y);
            highest = std::max(highest, d.model->LocalPosition().y);
        }
        const Vector3 euler = d.model->LocalEulerAngles();
        if (std::string(c.what) == "walking") {
            EXPECT_GT(highest - lowest, 0.02f) << "it bobs in step";
        } else if (std::string(c.what) == "grazing") {
            // The maximum covers all fifty frames, so the model has to be below its resting height
            // from the first one on.
            EXPECT_LT(highest, 0.f) << "the head goes down";
            EXPECT_NEAR(euler.x, 14.f, 0.5f) << "pitched toward the grass";
        } else {
            EXPECT_NEAR(euler.z, 90.f, 0.5f) << "on its side";
        }
    }
}

} // namespace
} // namespace ew::content
