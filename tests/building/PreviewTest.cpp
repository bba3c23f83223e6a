// The preview: where it snaps, where it sits free, when it is green and how it breathes.
#include "BuildingFixture.h"
#include "testkit/MathExpect.h"

#include <cmath>

namespace ew::building_test {
namespace {

using game::BuildingPiece;

// Turns a yaw given in degrees into the radians std::sin and std::cos take.
constexpr float kDeg = 3.14159265f / 180.f;

// Holds a building plan with `piece` chosen, as the building menu leaves it.
void ChoosePiece(Builder& b, const std::string& piece) {
    // An item already in hand is kept, so a test may call this again to change the piece, as the
    // turning test does when it goes from Foundation to Wall.
    if (!b.hub->EquippedItem.Get()) b.Hold("Building Plan", 1);
    b.hub->SelectedBuildable.Set(Ref<BuildingPiece>(b.Template(piece)));
    b.hub->CanShowObjectPreview.Set(true);
}

// Compares the heading through the forward vector instead of the angle, so 180 and -180 degrees
// count as the same yaw. A yaw of 90 expects forward (1, 0, 0). Forward has unit length, so
// matching x and z also forces y close to 0, which means a tilted preview fails too. A roll about
// the forward axis would not show.
void ExpectPose(const SceneObject& o, const Vector3& position, float yaw, const std::string& what) {
    const Vector3 p = o.GetTransform().Position();
    EXPECT_NEAR(p.x, position.x, 1e-3f) << what;
    EXPECT_NEAR(p.y, position.y, 1e-3f) << what;
    EXPECT_NEAR(p.z, position.z, 1e-3f) << what;
    const Vector3 forward = o.GetTransform().Forward();
    EXPECT_NEAR(forward.x, std::sin(yaw * kDeg), 1e-3f) << what;
    EXPECT_NEAR(forward.z, std::cos(yaw * kDeg), 1e-3f) << what;
}

TEST(BuildingPreview, SnapsEachPieceToTheSocketAimedAt) {
    struct Case {
        const char* name;
        // Placed in list order, so a piece that rests on another must come after it, as the walls
        // here come after their foundation.
        std::vector<std::pair<const char*, Vector3>> standing; // placed first, unturned
        const char* piece;
        Vector3 aimAt;      // a point near the socket
        Vector3 position;   // where the preview sits
        float yaw;
    };
    // The numbers follow from a foundation 3 wide with its top at 0.5. Its edges lie 1.5 from the
    // middle, a neighbour's centre lies 3 away, and a wall standing at 0.5 ends at 3.5, where
    // floors and roofs go. Aim and position differ where a piece hangs from its edge: the floor is
    // aimed at z 1.5 on top of the wall but sits at z 0, over the foundation.
    const Case cases[] = {
        {"wall on the near edge", {{"Foundation", {0.f, 0.f, 0.f}}}, "Wall", {0.f, 0.5f, -1.5f}, {0.f, 0.5f, -1.5f}, 180.f},
        {"wall on the east edge", {{"Foundation", {0.f, 0.f, 0.f}}}, "Wall", {1.5f, 0.5f, 0.f}, {1.5f, 0.5f, 0.f}, 90.f},
        {"foundation beside one", {{"Foundation", {0.f, 0.f, 0.f}}}, "Foundation", {1.5f, 0.5f, 0.f}, {3.f, 0.f, 0.f}, 90.f},
        {"pillar on a corner", {{"Foundation", {0.f, 0.f, 0.f}}}, "Pillar", {1.5f, 0.5f, -1.5f}, {1.5f, 0.5f, -1.5f}, 0.f},
        {"floor over the inside", {{"Foundation", {0.f, 0.f, 0.f}}, {"Wall", {0.f, 0.5f, 1.5f}}}, "Floor",
         {0.f, 3.5f, 1.5f}, {0.f, 3.5f, 0.f}, 0.f},
        {"roof over the inside", {{"Foundation", {0.f, 0.f, 0.f}}, {"Wall", {0.f, 0.5f, 1.5f}}}, "Roof",
         {0.f, 3.5f, 1.5f}, {0.f, 3.5f, 0.f}, 0.f},
        {"inner stairs in the middle", {{"Foundation", {0.f, 0.f, 0.f}}}, "Inner Stairs", {0.f, 0.5f, 0.f},
         {0.f, 0.5f, 0.f}, 0.f},
        {"outer stairs climb toward it", {{"Foundation", {0.f, 0.f, 0.f}}}, "Outer Stairs", {0.f, 0.5f, -1.5f},
         {0.f, 0.f, -3.f}, 0.f},
    };
    for (const Case& c : cases) {
        // Each case gets its own room, because pieces left standing from the case before would
        // offer sockets of their own.
        BuildingRoom room;
        Builder& b = room[0];
        for (const auto& [name, at] : c.standing) ASSERT_TRUE(b.helpers->PlacePiece(b.Template(name), at, IdentityRotation())) << c.name;
        b.StandAndLookAt({0.f, 0.f, -5.f}, c.aimAt);
        ChoosePiece(b, c.piece);
        // Choosing a piece only sets values on the hub; the preview is looked at after a step has
        // run with them.
        room.Step();
        ASSERT_NE(b.Preview(), nullptr) << c.name;
        EXPECT_TRUE(b.helpers->m_HasSocket) << c.name;
        ExpectPose(*b.Preview(), c.position, c.yaw, c.name);
        EXPECT_TRUE(b.builder->CanPlace()) << c.name;
    }
}

// Inner stairs suit this test because a lone foundation has one socket for them and they cannot be
// placed without it, so snapping and permission to place must agree in every row.
TEST(BuildingPreview, SnapsOnlyWithinTheAngleAndTheRange) {
    struct Case {
        const char* name;
        Vector3 foundation;
        float degreesOff; // the aim turned away from the only socket taking inner stairs
        bool snaps;
    };
    // The angle limit is pinned between 30 and 40 degrees. For the range, the player stands at z
    // -4, so the socket is 4 away along the ground in the first three rows and 10 away in the
    // last, where the aim is perfect and only the distance can refuse it.
    const Case cases[] = {
        {"aimed at it", {0.f, 0.f, 0.f}, 0.f, true},
        {"30 degrees off", {0.f, 0.f, 0.f}, 30.f, true},
        {"40 degrees off", {0.f, 0.f, 0.f}, 40.f, false},
        {"beyond the reach, aimed at it", {0.f, 0.f, 6.f}, 0.f, false},
    };
    for (const Case& c : cases) {
        BuildingRoom room;
        Builder& b = room[0];
        ASSERT_TRUE(b.helpers->PlacePiece(b.Template("Foundation"), c.foundation, IdentityRotation()));
        const Vector3 feet(0.f, 0.f, -4.f);
        const Vector3 eye = feet + Vector3(0.f, kEyeHeight, 0.f);
        const Vector3 socket = c.foundation + Vector3(0.f, 0.5f, 0.f);
        b.StandAndLookAt(feet, socket);
        // Turned about the vertical through the eye, away from the socket.
        const Vector3 turned = AngleAxis(c.degreesOff, Vector3(0.f, 1.f, 0.f)) * (socket - eye);
        // Replaces the aim StandAndLookAt has just set, so it must come after that call. Since the
        // turn is about the vertical, an aim that slopes downward ends up slightly less than
        // degreesOff from the socket.
        b.camera->GetTransform().SetRotation(LookRotation(turned));
        ChoosePiece(b, "Inner Stairs");
        room.Step();
        EXPECT_EQ(b.helpers->m_HasSocket, c.snaps) << c.name;
        EXPECT_EQ(b.builder->CanPlace(), c.snaps) << c.name << ": stairs need a socket";
    }
}

TEST(BuildingPreview, TheBestAimedSocketWins) {
    // Two foundations whose middles take inner stairs, 10 and 20 degrees either side of the aim.
    BuildingRoom room;
    Builder& b = room[0];
    const Vector3 eye(0.f, kEyeHeight, 0.f);
    // Points from the eye to a spot 0.5 high and 6 ahead. Turning it about the vertical keeps both
    // height and length, so the two sockets are equally far from the eye and only the angle can
    // decide between them. They end up about 3.1 apart, just more than one foundation's width.
    const Vector3 aim(0.f, 0.5f - kEyeHeight, 6.f);
    const Vector3 near = eye + AngleAxis(10.f, Vector3(0.f, 1.f, 0.f)) * aim;
    const Vector3 far = eye + AngleAxis(-20.f, Vector3(0.f, 1.f, 0.f)) * aim;
    // The socket farther from the aim goes in first, so a search that simply kept the first one in
    // placing order would fail here.
    for (const Vector3& socket : {far, near})
        ASSERT_TRUE(b.helpers->PlacePiece(b.Template("Foundation"), socket - Vector3(0.f, 0.5f, 0.f), IdentityRotation()));
    b.StandAndLookAt(Vector3(0.f), eye + aim);
    ChoosePiece(b, "Inner Stairs");
    room.Step();
    ASSERT_TRUE(b.helpers->m_HasSocket);
    // The yaw is 0 because the stairs take their heading from the unturned foundation, although
    // its socket lies 10 degrees to the side.
    ExpectPose(*b.Preview(), near, 0.f, "the socket nearer the aim");
}

TEST(BuildingPreview, RefusedWhenBlockedInsideTheTerrainOrWithoutASocket) {
    struct Case {
        const char* name;
        const char* piece;
        bool hill;  // the ground rises under the piece
        bool rock;  // a solid block where the piece would stand
        bool allowed;
    };
    const Case cases[] = {
        {"foundation on open ground", "Foundation", false, false, true},
        {"foundation over a rock", "Foundation", false, true, false},
        {"foundation into a hill", "Foundation", true, false, false},
        {"campfire on open ground", "Campfire", false, false, true},
        {"campfire into a hill", "Campfire", true, false, false},
        {"wall with nothing to stand on", "Wall", false, false, false},
    };
    for (const Case& c : cases) {
        // The hill: a bump under the aim point, the ground round the player stays level.
        BuildingRoom room(1, [&](float x, float z) {
            // A cone 1.2 high at (1, 0) that reaches 0 at a distance of 1. At the aimed point (0,
            // 0) it gives 1 - 1 = 0, so the line of aim stays over level ground while the side of
            // a wide piece meets the slope.
            return c.hill ? std::max(0.f, 1.f - std::hypot(x - 1.f, z - 0.f)) * 1.2f : 0.f;
        });
        Builder& b = room[0];
        if (c.rock) {
            SceneObject& rock = b.app->Scenes().ActiveScene().CreateObject("Rock");
            // The block covers x from 0.75 to 1.25, beside the line of aim at x 0. It can
            // therefore get in the way of the foundation without catching the aim itself.
            rock.GetTransform().SetPosition(Vector3(1.f, 0.3f, 0.5f));
            rock.AddComponent<BoxCollider>().SetSize(Vector3(0.5f));
        }
        b.StandAndLookAt({0.f, 0.f, -4.f}, {0.f, 0.f, 0.f});
        // The campfire is held as an item of its own and needs no plan or menu choice. Wrapping
        // the name in std::string makes this compare the text and not two pointers.
        if (std::string(c.piece) == "Campfire") {
            b.Hold("Campfire", 1);
        } else {
            ChoosePiece(b, c.piece);
        }
        room.Step(2);
        ASSERT_NE(b.Preview(), nullptr) << c.name;
        EXPECT_EQ(b.builder->CanPlace(), c.allowed) << c.name << " at " << b.Preview()->GetTransform().Position().x << "," << b.Preview()->GetTransform().Position().y << "," << b.Preview()->GetTransform().Position().z;
        const Color colour = b.helpers->m_PreviewColor;
        // The colour must tell the same story as CanPlace: pure green (0, 1) when allowed, pure
        // red (1, 0) when refused.
        EXPECT_EQ(colour.r, c.allowed ? 0.f : 1.f) << c.name;
        EXPECT_EQ(colour.g, c.allowed ? 1.f : 0.f) << c.name;
    }
}

TEST(BuildingPreview, FloatingPreviewNeverSinksBelowZero) {
    BuildingRoom room;
    Builder& b = room[0];
    game::BuildingPiece& crate = b.Template("Storage Box");
    crate.m_OutOfGroundHeight = 30.f;
    b.Hold("Storage Box", 1);
    // Nothing under the aim within reach: straight down, from below the ground.
    b.Player().GetTransform().SetPosition(Vector3(0.f, -20.f, 0.f));
    // The small z part keeps the direction from being exactly vertical, where a look rotation has
    // no heading to work from.
    b.camera->GetTransform().SetRotation(LookRotation(Vector3(0.f, -1.f, 0.01f)));
    room.Step();
    ASSERT_NE(b.Preview(), nullptr);
    EXPECT_GE(b.Preview()->GetTransform().Position().y, 0.f);
    // Set on the template while the preview is already up, and expected to count from the next
    // step. The drop below zero also proves that the limit was what held the preview up before;
    // without it the first check could pass for a preview that was never low.
    crate.m_AllowUnderTerrainMovement = true;
    room.Step();
    EXPECT_LT(b.Preview()->GetTransform().Position().y, 0.f);
}

TEST(BuildingPreview, PulsesBetweenItsLimits) {
    BuildingRoom room;
    Builder& b = room[0];
    b.StandAndLookAt({0.f, 0.f, -4.f}, {0.f, 0.f, 0.f});
    ChoosePiece(b, "Foundation");
    room.Step();
    ASSERT_NE(b.Preview(), nullptr);
    // Each leg of 2 s lands on its limit exactly, then turns: up to the maximum, down to the minimum.
    std::vector<float> reached;
    // The steps must cover at least three turning points, or the size check after the loop stops
    // the test.
    for (int i = 0; i < 400; ++i) {
        room.Step();
        const float a = b.helpers->m_PreviewColor.a;
        // Exact comparison works only because the pulse is set to the limit itself when a leg
        // ends. Comparing with the last entry stops a limit that lasts several frames from being
        // listed twice.
        if ((a == b.helpers->m_PulseMax || a == b.helpers->m_PulseMin) && (reached.empty() || reached.back() != a))
            reached.push_back(a);
        EXPECT_GE(a, b.helpers->m_PulseMin);
    }
    ASSERT_GE(reached.size(), 3u);
    EXPECT_EQ(reached[0], b.helpers->m_PulseMax);
    EXPECT_EQ(reached[1], b.helpers->m_PulseMin);
    EXPECT_EQ(reached[2], b.helpers->m_PulseMax);
    // Every part of the preview wears the colour.
    const auto* renderer = b.helpers->m_CurrentPreviewPiece->Renderers().front().Get();
    EXPECT_EQ(renderer->GetColor(0).a, b.helpers->m_PreviewColor.a);
    EXPECT_EQ(renderer->GetColor(0).g, 1.f);
}

TEST(BuildingPreview, TurnsWhileFreeAndNotWhileSnapped) {
    BuildingRoom room;
    Builder& b = room[0];
    b.StandAndLookAt({0.f, 0.f, -4.f}, {0.f, 0.f, 0.f});
    ChoosePiece(b, "Foundation");
    room.Step();
    const Quaternion before = b.Preview()->GetTransform().Rotation();
    ASSERT_TRUE(b.hub->RotateObject.Try(1.f));
    room.Step();
    // Angle gives the size of the turn without its direction, so this holds for 120 degrees either
    // way.
    EXPECT_NEAR(Angle(before, b.Preview()->GetTransform().Rotation()), 120.f, 0.01f);
    // Three full-deflection frames make a whole turn.
    ASSERT_TRUE(b.hub->RotateObject.Try(1.f));
    // Two turns are asked for before a single step, and both must count. Together with the first
    // they make 3 x 120 = 360 degrees, which brings the preview back to where it began.
    ASSERT_TRUE(b.hub->RotateObject.Try(1.f));
    room.Step();
    EXPECT_NEAR(Angle(before, b.Preview()->GetTransform().Rotation()), 0.f, 0.05f);

    // Snapped, the socket alone decides.
    ASSERT_TRUE(b.helpers->PlacePiece(b.Template("Foundation"), {0.f, 0.f, 0.f}, IdentityRotation()));
    ChoosePiece(b, "Wall");
    // The player moves back and aims at the near edge of the new foundation, the same set-up as
    // the first row of the snapping table.
    b.StandAndLookAt({0.f, 0.f, -5.f}, {0.f, 0.5f, -1.5f});
    room.Step();
    ASSERT_TRUE(b.helpers->m_HasSocket);
    const Quaternion snapped = b.Preview()->GetTransform().Rotation();
    // The request is still accepted while snapped; it just leaves the preview's rotation alone. A
    // refusal is expected only when there is no preview.
    ASSERT_TRUE(b.hub->RotateObject.Try(1.f));
    room.Step();
    EXPECT_NEAR(Angle(snapped, b.Preview()->GetTransform().Rotation()), 0.f, 0.01f);
    // No preview, nothing to turn.
    b.hub->SelectedBuildable.Set(Ref<BuildingPiece>());
    // No step runs in between, so clearing the choice must take effect on turning at once.
    EXPECT_FALSE(b.hub->RotateObject.Try(1.f));
}

} // namespace
} // namespace ew::building_test
