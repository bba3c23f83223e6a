// Loose props: their owner's physics moves them, every other device follows the stream.
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/world/objects/PropsManager.h"
#include "testkit/net/TestRoom.h"

#include <gtest/gtest.h>

namespace ew::game::testing {
namespace {

using ew::testkit::TestRoom;

constexpr int kPropScene = 5;
constexpr std::int32_t kCrateView = 60;

// Runs two devices in one room. The tests move the crate on device 0 and expect device 1 to
// follow, so index 0 stands for the owner and index 1 for the copy throughout.
class PropsTest : public ::testing::Test {
public:
    PropsTest() : room(2) {
        room.RegisterScene(kPropScene, "Props", [](Scene& scene) {
            SceneObject& crate = scene.CreateObject("Crate");
            crate.GetTransform().SetPosition({1.f, 2.f, 3.f});
            auto& view = crate.AddComponent<net::NetworkView>();
            view.SetSceneViewId(kCrateView);
            crate.AddComponent<RigidBody>().SetUseGravity(false);
            crate.AddComponent<BoxCollider>();
            view.AddObserved(crate.AddComponent<PropsManager>());
        });
        // Both devices have built the crate, with its view id 60, before the room connects, so the
        // id can be looked up on either side once the room is entered.
        for (std::size_t i = 0; i < room.Size(); ++i) room[i].app.Scenes().LoadSceneNow(kPropScene);
        room.ConnectAll();
        room.EnterRoom("Props");
    }

    PropsManager& Crate(std::size_t i) { return *room[i].net.FindView(kCrateView)->GetComponent<PropsManager>(); }
    Vector3 At(std::size_t i) { return Crate(i).GetTransform().Position(); }
    // Steps until the copy has read a state from the owner's stream that is not older than now.
    bool NextState() {
        const double before = Crate(1).updateTime;
        // The wait is bounded: after 100 steps without a newer state it returns false, and the
        // caller's ASSERT_TRUE ends the test instead of hanging.
        for (int f = 0; f < 100; ++f) {
            room.Step();
            if (Crate(1).updateTime > before) return true;
        }
        return false;
    }

    TestRoom room;
};

TEST_F(PropsTest, ACopyJumpsToAPropMovedFarAndEasesToOneMovedALittle) {
    EXPECT_NEAR(glm::distance(At(1), Vector3(1.f, 2.f, 3.f)), 0.f, 1e-4f) << "both start where the scene puts it";
    ASSERT_TRUE(NextState());
    struct Case {
        const char* what;
        Vector3 move;
        bool jumps;
    };
    // The second case starts where the first one ended: the crate goes from x = 1 to x = 9, then
    // from z = 3 to z = 4.
    for (const Case& c : {Case{"teleported 8 m", {8.f, 0.f, 0.f}, true}, Case{"pushed 1 m", {0.f, 0.f, 1.f}, false}}) {
        SCOPED_TRACE(c.what);
        const Vector3 from = At(1);
        const Vector3 to = At(0) + c.move;
        Crate(0).GetTransform().SetPosition(to);
        ASSERT_TRUE(NextState());
        // The new state has only just been read, so one more step lets the copy act on it before
        // its distance is measured.
        room.Step();
        const float left = glm::distance(At(1), to);
        if (c.jumps) {
            EXPECT_NEAR(left, 0.f, 1e-3f);
        } else {
            EXPECT_GT(left, 0.05f) << "not there at once";
            EXPECT_LT(left, glm::distance(from, to)) << "but on its way";
        }
        room.StepSeconds(1.f);
        EXPECT_NEAR(glm::distance(At(1), to), 0.f, 0.01f);
        EXPECT_NEAR(glm::distance(At(0), to), 0.f, 1e-4f) << "the owner's stays where its owner put it";
    }
}

TEST_F(PropsTest, AStateWithoutARotationIsDropped) {
    ASSERT_TRUE(NextState());
    net::NetworkStream bad = net::NetworkStream::ForWriting();
    bad.Write(Vector3(50.f, 0.f, 0.f));
    // Four zeros have length 0 and cannot be normalised into a rotation. The position before it is
    // valid and 50 m away, so accepting any of this state would show.
    bad.Write(Quaternion(0.f, 0.f, 0.f, 0.f));
    bad.Write(Vector3(0.f));
    net::NetworkStream reading = net::NetworkStream::ForReading(bad.Written());
    Crate(1).OnSerializeView(reading, net::MessageInfo{});
    room.StepSeconds(0.2f);
    EXPECT_LT(glm::distance(At(1), Vector3(1.f, 2.f, 3.f)), 0.01f);
    EXPECT_EQ(room[1].log.Count("a state with no rotation was dropped"), 1);
}

} // namespace
} // namespace ew::game::testing
