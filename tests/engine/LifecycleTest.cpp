/*
 * Checks when components receive their lifecycle hooks and when destroyed objects really go. A
 * recording component writes hook names into a journal owned by the test, which steps a test
 * device frame by frame and compares the journal with the expected sequence. Activation hooks show
 * up in the journal at once, while Start and the update hooks need a frame, and destruction waits
 * for a frame's end. Further tests cover references, templates, searches, separation between
 * devices and the set of components kept in the frame loop.
 */
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ew {
namespace {

using testkit::TestDevice;

// Writes every hook it receives into a shared journal.
class Recorder : public Component {
public:
    // The journal is held by reference, so it must outlive the component. The tag tells several
    // recorders apart when they share one journal.
    Recorder(std::vector<std::string>& journal, std::string tag) : m_Journal(journal), m_Tag(std::move(tag)) {}
    int updates = 0, fixedUpdates = 0, lateUpdates = 0;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override {
        // Only the first call is noted, so a journal keeps the same length however many frames
        // run. The counter still counts each call.
        if (updates++ == 0) Note("Update");
    }
    void LateUpdate() override {
        if (lateUpdates++ == 0) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { m_Journal.push_back(m_Tag + "." + hook); }
    std::vector<std::string>& m_Journal;
    std::string m_Tag;
};

using Journal = std::vector<std::string>;

// Awake and OnEnable run inside AddComponent, before any frame. Start waits for the first frame
// and comes just ahead of the first Update.
TEST(Lifecycle, HooksRunInOrderAndStartPrecedesFirstUpdate) {
    Journal j; // outlives the device, whose teardown still writes into it
    TestDevice d;
    auto& obj = d.scene().CreateObject("a");
    auto& r = obj.AddComponent<Recorder>(j, "a");
    EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable"}));
    d.Frame();
    EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
    // A test frame lasts 0.02 s, the same as the fixed step, so one frame gives one fixed update.
    EXPECT_EQ(r.fixedUpdates, 1);
    d.app.Destroy(obj);
    EXPECT_TRUE(obj.IsDestroyRequested());
    // Destroy only marks the object. The five entries from the first frame are still all there is,
    // with neither OnDisable nor OnDestroy among them.
    EXPECT_EQ(j.size(), 5u) << "destroy waits for the end of the frame";
    d.Frame();
    EXPECT_EQ(j.back(), "a.OnDestroy");
    // OnDisable comes before OnDestroy, so a component can undo what it did in OnEnable before its
    // final hook.
    EXPECT_EQ(j[j.size() - 2], "a.OnDisable");
}

// Time left over from short frames must add up: ten frames of 0.01 s give ten updates but five
// fixed updates.
TEST(Lifecycle, FixedStepRunsAtItsOwnRate) {
    Journal j; // outlives the device, whose teardown still writes into it
    TestDevice d;
    auto& r = d.scene().CreateObject("a").AddComponent<Recorder>(j, "a");
    for (int i = 0; i < 10; ++i) d.app.Step(0.01f); // 0.1 s at a 0.02 s step
    EXPECT_EQ(r.updates, 10);
    EXPECT_EQ(r.fixedUpdates, 5);
    // One long frame catches up by running several fixed steps: 0.1 s at 0.02 s gives five more,
    // from 5 to 10.
    d.app.Step(0.1f);
    EXPECT_EQ(r.fixedUpdates, 10);
}

TEST(Lifecycle, InactiveObjectWakesWhenActivatedAndDisablesItsSubtree) {
    Journal j; // outlives the device, whose teardown still writes into it
    TestDevice d;
    auto& parent = d.scene().CreateObject("p");
    auto& child = d.scene().CreateObject("c", &parent);
    // The parent is switched off before the component is added, so AddComponent must hold back
    // even Awake.
    parent.SetActive(false);
    auto& r = child.AddComponent<Recorder>(j, "c");
    EXPECT_TRUE(j.empty()) << "nothing wakes under an inactive parent";
    EXPECT_FALSE(child.ActiveInHierarchy());
    // The child's own flag stays set. Only the parent's state makes it inactive in the hierarchy,
    // which is why activating the parent is enough to wake it.
    EXPECT_TRUE(child.ActiveSelf());
    d.Frame();
    EXPECT_EQ(r.updates, 0);

    parent.SetActive(true);
    // The held-back hooks run inside SetActive, without waiting for a frame.
    EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable"}));
    d.Frame();
    EXPECT_EQ(r.updates, 1);
    parent.SetActive(false);
    EXPECT_EQ(j.back(), "c.OnDisable");
    // The recorder was never disabled itself. An inactive ancestor alone makes this false.
    EXPECT_FALSE(r.IsActiveAndEnabled());
}

TEST(Lifecycle, DisabledComponentAwakesButGetsNoOtherHook) {
    Journal j; // outlives the device, whose teardown still writes into it
    TestDevice d;
    auto& obj = d.scene().CreateObject("a");
    obj.SetActive(false);
    auto& r = obj.AddComponent<Recorder>(j, "a");
    // Disabling while the object is still inactive matters: on an active object AddComponent would
    // already have run OnEnable.
    r.SetEnabled(false);
    obj.SetActive(true);
    d.Frame();
    EXPECT_EQ(j, (Journal{"a.Awake"}));
    r.SetEnabled(true);
    d.Frame();
    EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
    r.SetEnabled(false);
    // This second enabling must not bring Start back. Only Start is counted, because the off and
    // on switch may add entries of its own.
    r.SetEnabled(true);
    d.Frame();
    EXPECT_EQ(std::count(j.begin(), j.end(), "a.Start"), 1) << "Start runs once in a lifetime";
}

TEST(Lifecycle, RefReadsNoneOnceTargetIsDestroyed) {
    Journal j; // outlives the device, whose teardown still writes into it
    TestDevice d;
    auto& obj = d.scene().CreateObject("a");
    auto& r = obj.AddComponent<Recorder>(j, "a");
    auto& child = d.scene().CreateObject("child", &obj);
    Ref<Recorder> ref(r);
    Ref<SceneObject> childRef(child);
    // A reference to the derived type converts to one of the base type, and both must go empty
    // together when the target dies.
    Ref<Component> base = ref;
    EXPECT_EQ(ref.Get(), &r);
    EXPECT_TRUE(base);
    d.app.Destroy(obj);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    d.Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(base);
    EXPECT_FALSE(childRef) << "children go with their parent";
    // The reference object itself was not reset. It compares equal to nullptr because its target
    // has gone.
    EXPECT_EQ(ref, nullptr);
    EXPECT_TRUE(d.scene().Roots().empty());
}

// Destroying a component is a separate request from destroying its object. Of two components of
// the same type, only the one passed in may go.
TEST(Lifecycle, DestroyingOneComponentKeepsTheObject) {
    Journal j; // outlives the device, whose teardown still writes into it
    TestDevice d;
    auto& obj = d.scene().CreateObject("a");
    auto& first = obj.AddComponent<Recorder>(j, "first");
    obj.AddComponent<Recorder>(j, "second");
    Ref<Recorder> ref(first);
    d.app.Destroy(first);
    d.Frame();
    EXPECT_FALSE(ref);
    ASSERT_EQ(obj.Components().size(), 1u);
    // The search now has to find the second recorder, not the destroyed first one.
    EXPECT_NE(obj.GetComponent<Recorder>(), nullptr);
}

TEST(Lifecycle, DestroyAfterDelayWaitsForGameTime) {
    TestDevice d;
    auto& obj = d.scene().CreateObject("a");
    Ref<SceneObject> ref(obj);
    d.app.Destroy(obj, 0.5f);
    d.Frame(24); // 0.48 s
    EXPECT_TRUE(ref);
    // Two more frames bring the clock to 0.52 s. A single one would land on 0.5 s, where rounding
    // could decide the result.
    d.Frame(2);
    EXPECT_FALSE(ref);
}

// Destroys another object from its own OnDestroy, and adds a component while updating.
class Chain : public Component {
public:
    Ref<SceneObject> next;
    // Must be set before spawnOnUpdate, since Update dereferences it without a check.
    Journal* journal = nullptr;
    bool spawnOnUpdate = false;

protected:
    void Update() override {
        if (spawnOnUpdate) {
            // Cleared before adding, so only one recorder is ever spawned.
            spawnOnUpdate = false;
            GetObject().AddComponent<Recorder>(*journal, "late");
        }
    }
    void OnDestroy() override {
        // The reference is tested first, because it may never have been set or its target may
        // already be gone.
        if (next) GetApp().Destroy(*next);
    }
};

// Covers two changes made while the engine is walking its own lists: a component added during the
// update pass, and a destroy request raised during the destroy pass.
TEST(Lifecycle, DestroyFromOnDestroyAndAddDuringUpdate) {
    Journal j; // outlives the device, whose teardown still writes into it
    TestDevice d;
    auto& a = d.scene().CreateObject("a");
    auto& b = d.scene().CreateObject("b");
    auto& chain = a.AddComponent<Chain>();
    chain.next = Ref<SceneObject>(b);
    chain.journal = &j;
    chain.spawnOnUpdate = true;
    d.Frame();
    EXPECT_EQ(j, (Journal{"late.Awake", "late.OnEnable"})) << "added during Update: first update next frame";
    d.Frame();
    // LateUpdate is the last hook of a frame, so seeing it here shows that the late component has
    // now had its whole first frame.
    EXPECT_EQ(j.back(), "late.LateUpdate");

    Ref<SceneObject> refB(b);
    d.app.Destroy(a);
    // The destroy pass has to pick up requests that arrive while it runs. If it worked on a fixed
    // list, b would survive until the next frame.
    d.Frame();
    EXPECT_FALSE(refB) << "destroyed from OnDestroy in the same frame end";
}

// An instance's whole tree must exist before any Awake runs. Otherwise a component could not look
// up siblings or children that are created after it.
TEST(Lifecycle, TemplateInstanceWakesWithAllItsComponentsInPlace) {
    Journal j;
    TestDevice d;
    struct Peer : Component {
        bool sawSibling = false;
        bool sawChild = false;
        void Awake() override {
            sawSibling = GetComponent<Recorder>() != nullptr;
            sawChild = GetComponentInChildren<Recorder>() != nullptr && GetObject().Children().size() == 1;
        }
    };
    d.app.Templates().Register("Pickups/Axe", [&](SceneObject& root) {
        // Added ahead of the recorder and the child on purpose: its Awake can see them only if
        // waking waits until the builder has finished.
        root.AddComponent<Peer>();
        root.AddComponent<Recorder>(j, "root");
        root.GetScene().CreateObject("Blade", &root).AddComponent<Recorder>(j, "blade");
        root.GetTransform().SetLocalScale({2, 2, 2});
    });
    ASSERT_NE(d.app.Templates().Load("Pickups/Axe"), nullptr);
    EXPECT_EQ(d.app.Templates().Load("Pickups/Nothing"), nullptr);

    SceneObject* axe = d.app.Instantiate("Pickups/Axe", {1, 2, 3}, Euler(0, 90, 0));
    ASSERT_NE(axe, nullptr);
    // The instance is named after the last part of the template path.
    EXPECT_EQ(axe->Name(), "Axe");
    EXPECT_TRUE(axe->GetComponent<Peer>()->sawSibling);
    EXPECT_TRUE(axe->GetComponent<Peer>()->sawChild);
    // Exactly four entries, so loading the template woke nothing. The root's recorder gets both
    // hooks before the child's recorder gets its first.
    EXPECT_EQ(j, (Journal{"root.Awake", "root.OnEnable", "blade.Awake", "blade.OnEnable"}));
    EXPECT_NEAR(glm::distance(axe->GetTransform().Position(), Vector3(1, 2, 3)), 0.f, 1e-5f);
    // The blade's own scale is 1, so 2 comes from the root: the template's scale survives being
    // given a position and rotation.
    EXPECT_NEAR(axe->GetTransform().Find("Blade")->LossyScale().x, 2.f, 1e-5f);

    auto& holder = d.scene().CreateObject("holder");
    holder.GetTransform().SetPosition({10, 0, 0});
    SceneObject* under = d.app.Instantiate("Pickups/Axe", {11, 0, 0}, IdentityRotation(), &holder.GetTransform());
    EXPECT_EQ(under->Parent(), &holder);
    // The position passed in is a world position even with a parent: 11 under a holder at 10
    // leaves a local x of 1.
    EXPECT_NEAR(under->GetTransform().LocalPosition().x, 1.f, 1e-5f);

    EXPECT_EQ(d.app.Instantiate("Pickups/Nothing", {}, IdentityRotation()), nullptr);
    EXPECT_TRUE(d.log.Contains(LogLevel::Error, "No object template at 'Pickups/Nothing'."));
}

// Searches start at the object itself and skip inactive objects unless true is passed.
TEST(Lifecycle, FindingComponentsOnAncestorsChildrenAndScene) {
    Journal j; // outlives the device, whose teardown still writes into it
    TestDevice d;
    auto& root = d.scene().CreateObject("root");
    auto& mid = d.scene().CreateObject("mid", &root);
    auto& leaf = d.scene().CreateObject("leaf", &mid);
    auto& hidden = d.scene().CreateObject("hidden", &mid);
    auto& onRoot = root.AddComponent<Recorder>(j, "root");
    auto& onHidden = hidden.AddComponent<Recorder>(j, "hidden");
    hidden.SetActive(false);

    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &onRoot);
    EXPECT_EQ(leaf.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(mid.GetComponentInChildren<Recorder>(), nullptr) << "inactive children are skipped";
    EXPECT_EQ(mid.GetComponentInChildren<Recorder>(true), &onHidden);
    // Counts the recorder on the root itself. Passing true below adds the hidden one.
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(d.scene().FindFirstComponent<Recorder>(), &onRoot);
    EXPECT_EQ(d.scene().FindObject("leaf"), &leaf);
    EXPECT_EQ(d.scene().FindObject("hidden"), nullptr);
}

TEST(Lifecycle, ThreeDevicesNeverSeeEachOther) {
    Journal ja, jb;
    TestDevice a("a"), b("b"), c("c");
    a.scene().CreateObject("x").AddComponent<Recorder>(ja, "x");
    b.scene().CreateObject("y").AddComponent<Recorder>(jb, "y");
    a.app.Time().SetTimeScale(2.f);
    a.Frame(3);
    b.Frame(1);
    EXPECT_EQ(a.app.Time().FrameCount(), 3);
    EXPECT_EQ(b.app.Time().FrameCount(), 1);
    EXPECT_EQ(c.app.Time().FrameCount(), 0);
    // Only device a runs at double speed: 3 frames of 0.02 s, doubled, make 0.12 s of game time.
    EXPECT_NEAR(a.app.Time().Time(), 3 * 2 * TestDevice::kFrame, 1e-6);
    EXPECT_EQ(c.scene().Roots().size(), 0u);
    EXPECT_EQ(a.scene().FindObject("y"), nullptr);
    a.app.GetLog().Info("only a");
    EXPECT_TRUE(a.log.Contains("only a"));
    EXPECT_FALSE(b.log.Contains("only a"));
    EXPECT_EQ(a.app.Dispatcher().LiveCount(), 1u);
}

TEST(Lifecycle, AppTeardownRunsLastHooks) {
    Journal j;
    {
        // The inner scope destroys the device while the journal is still alive to be read. No
        // Destroy call is made, so the final hooks come from teardown.
        TestDevice d;
        d.scene().CreateObject("a").AddComponent<Recorder>(j, "a");
        d.Frame();
    }
    EXPECT_EQ(j.back(), "a.OnDestroy");
}

} // namespace
} // namespace ew

namespace ew {
namespace {

// The dispatcher drops components that override no frame hook, so they cost nothing in later
// frames.
TEST(Lifecycle, OnlyOverriddenFrameHooksStayInTheFrameLoop) {
    testkit::TestDevice d;
    struct Plain : Component {};
    struct Updating : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    auto& obj = d.scene().CreateObject("o");
    obj.AddComponent<Plain>();
    auto& updating = obj.AddComponent<Updating>();
    d.Frame();
    EXPECT_EQ(d.app.Dispatcher().LiveCount(), 1u) << "the plain component left after its first frame";
    updating.SetEnabled(false);
    // Disabling takes effect at once, without a frame in between.
    EXPECT_EQ(d.app.Dispatcher().LiveCount(), 0u);
    updating.SetEnabled(true);
    d.Frame(2);
    // One update before it was disabled and two after it was enabled again.
    EXPECT_EQ(updating.updates, 3);
    EXPECT_EQ(d.app.Dispatcher().LiveCount(), 1u);
}

} // namespace
} // namespace ew
