/*
 * Checks how a two-level hierarchy of scene objects turns local poses into world poses and back,
 * and what happens when its links change. The tests share a fixture whose parent is moved, turned
 * and doubled in size, with a child one unit ahead of it, and many of the expected numbers derive
 * from that pose. Later tests add objects of their own for reparenting, sibling order, lookup by
 * name and angles.
 */
#include "testkit/TestDevice.h"

#include "testkit/MathExpect.h"

#include <gtest/gtest.h>

namespace ew {
namespace {

using testkit::VecNear;

using testkit::TestDevice;

struct TransformTest : ::testing::Test {
    // The references below point into this device's scene, and members initialise in declaration
    // order, so the device comes first and the parent before the child.
    TestDevice d;
    SceneObject& parent = d.scene().CreateObject("parent");
    SceneObject& child = d.scene().CreateObject("child", &parent);
    Transform& p = parent.GetTransform();
    Transform& c = child.GetTransform();

    void SetUp() override {
        p.SetLocalPosition({10, 0, 0});
        p.SetLocalRotation(Euler(0, 90, 0));
        p.SetLocalScale({2, 2, 2});
        c.SetLocalPosition({0, 0, 1});
    }
};

TEST_F(TransformTest, WorldPoseComposesParentScaleRotationAndPosition) {
    // Yaw 90 turns forward (z) into right (x); scale 2 doubles the offset.
    EXPECT_TRUE(VecNear(c.Position(), {12, 0, 0}));
    EXPECT_TRUE(VecNear(c.Forward(), {1, 0, 0}));
    EXPECT_TRUE(VecNear(c.LossyScale(), {2, 2, 2}));
    // A world position is converted back through the parent: the offset from it is (0, 4, 0), yaw
    // leaves y alone, and halving for the scale gives 2.
    c.SetPosition({10, 4, 0});
    EXPECT_TRUE(VecNear(c.LocalPosition(), {0, 2, 0}));
}

TEST_F(TransformTest, PointDirectionAndVectorTransforms) {
    EXPECT_TRUE(VecNear(p.TransformPoint({0, 0, 1}), {12, 0, 0}));
    EXPECT_TRUE(VecNear(p.InverseTransformPoint({12, 0, 0}), {0, 0, 1}));
    EXPECT_TRUE(VecNear(p.TransformDirection({0, 0, 1}), {1, 0, 0})) << "directions ignore scale";
    EXPECT_TRUE(VecNear(p.TransformVector({0, 0, 1}), {2, 0, 0})) << "vectors keep scale, drop position";
    EXPECT_TRUE(VecNear(p.InverseTransformVector({2, 0, 0}), {0, 0, 1}));
    EXPECT_TRUE(VecNear(p.InverseTransformDirection({1, 0, 0}), {0, 0, 1}));
    // The w of 1 lets the matrix add the parent's position, so the result must match
    // TransformPoint.
    Vector4 viaMatrix = p.LocalToWorldMatrix() * Vector4(0, 0, 1, 1);
    EXPECT_TRUE(VecNear(Vector3(viaMatrix), {12, 0, 0}));
}

TEST_F(TransformTest, SetParentKeepingOrNotKeepingWorldPose) {
    auto& other = d.scene().CreateObject("other");
    other.GetTransform().SetPosition({0, 5, 0});

    c.SetParent(&other.GetTransform(), true);
    EXPECT_TRUE(VecNear(c.Position(), {12, 0, 0}));
    EXPECT_TRUE(VecNear(c.Forward(), {1, 0, 0}));
    EXPECT_TRUE(VecNear(c.LocalScale(), {2, 2, 2}));
    EXPECT_EQ(child.Parent(), &other);
    EXPECT_TRUE(parent.Children().empty());

    // Under the other object, which is neither turned nor scaled, the child's local position
    // became (12, 0, 0) minus (0, 5, 0); passing false carries those numbers over.
    c.SetParent(&p, false);
    EXPECT_TRUE(VecNear(c.LocalPosition(), {12, -5, 0})) << "local values kept, world pose moves";
    c.SetParent(nullptr);
    EXPECT_EQ(child.Parent(), nullptr);
    EXPECT_EQ(d.scene().Roots().size(), 3u);
}

TEST_F(TransformTest, ParentingUnderOwnDescendantIsRefused) {
    p.SetParent(&c);
    EXPECT_EQ(parent.Parent(), nullptr);
    EXPECT_EQ(child.Parent(), &parent);
}

TEST_F(TransformTest, ReparentingUnderInactiveParentDisablesHooks) {
    struct Probe : Component {
        int enables = 0, disables = 0;
        void OnEnable() override { ++enables; }
        void OnDisable() override { ++disables; }
    };
    auto& probe = child.AddComponent<Probe>();
    auto& sleeping = d.scene().CreateObject("sleeping");
    sleeping.SetActive(false);
    c.SetParent(&sleeping.GetTransform());
    EXPECT_EQ(probe.disables, 1);
    c.SetParent(&p);
    // The first enable came when the probe was added to an active object, the second from
    // returning under an active parent.
    EXPECT_EQ(probe.enables, 2);
}

TEST_F(TransformTest, SiblingOrderAndFindByName) {
    auto& a = d.scene().CreateObject("a", &parent);
    auto& b = d.scene().CreateObject("b", &parent);
    auto& deep = d.scene().CreateObject("target", &child);
    auto& direct = d.scene().CreateObject("target", &parent);
    EXPECT_EQ(child.GetTransform().GetSiblingIndex(), 0);
    EXPECT_EQ(b.GetTransform().GetSiblingIndex(), 2);
    // The children go from child, a, b, target to b, child, a, target, and then to b, child,
    // target, a.
    b.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(p.GetChild(0), &b.GetTransform());
    EXPECT_EQ(p.GetChild(1), &c);
    a.GetTransform().SetAsLastSibling();
    EXPECT_EQ(p.GetChild(p.ChildCount() - 1), &a.GetTransform());
    EXPECT_EQ(p.GetChild(99), nullptr);

    EXPECT_EQ(p.Find("target"), &direct.GetTransform()) << "a direct child wins over a deeper one";
    EXPECT_EQ(c.Find("target"), &deep.GetTransform());
    EXPECT_EQ(p.Find("child/target"), &deep.GetTransform());
    EXPECT_EQ(p.Find("missing"), nullptr);
    direct.GetTransform().SetParent(nullptr);
    EXPECT_EQ(p.Find("target"), &deep.GetTransform()) << "then depth-first";
}

TEST_F(TransformTest, LookAtAndEulerAngles) {
    auto& o = d.scene().CreateObject("o");
    Transform& t = o.GetTransform();
    t.LookAt({0, 0, -5});
    EXPECT_TRUE(VecNear(t.EulerAngles(), {0, 180, 0}));
    t.SetEulerAngles({30, 0, 0});
    EXPECT_LT(t.Forward().y, 0.f) << "positive pitch looks down";
    // Turning about the world's up axis adds yaw and keeps the pitch; about the object's own
    // tilted axis, forward would end level, with roll instead.
    t.Rotate({0, 90, 0}, true);
    EXPECT_TRUE(VecNear(t.EulerAngles(), {30, 90, 0}));
}

} // namespace
} // namespace ew
