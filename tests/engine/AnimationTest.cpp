/*
 * Drives an Animator through a headless device and checks its parameters, states, layers and
 * events. A controller holds the authored states, events and transitions; a test adds an Animator
 * with that controller to an object, sets parameters and steps frames, and the transitions are
 * taken up when a frame runs. Event handlers note the frame and time at which they are called.
 * Many checks count frames exactly: a frame lasts 0.02 s and the first one is number 0, so an
 * added or removed step shifts the expected numbers after it.
 */
#include "engine/animation/AnimationService.h"
#include "engine/animation/Animator.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ew {
namespace {

using testkit::TestDevice;

// One received event, stamped when the handler ran rather than with its authored time, so a test
// can tell in which frame it arrived.
struct Fired {
    std::string name;
    int64_t frame;
    double time;
    float floatParameter;
};

// Receives animation events by name, as gameplay components do.
class EventLog : public Component {
public:
    // Each name gets its own handler, with this component as the receiver. That tie lets the
    // animator drop the handlers when the component is destroyed or passed to RemoveEventHandlers,
    // which matters because the lambda holds this.
    void Listen(Animator& animator, const std::vector<std::string>& names) {
        for (auto& n : names)
            animator.AddEventHandler(n, *this, [this](const AnimationEvent& e) {
                fired.push_back({e.name, Time().FrameCount(), Time().Time(), e.floatParameter});
            });
    }
    std::vector<Fired> fired;
};

// The Speed and Weapon defaults are not zero, so a test can tell an authored default from an unset
// value. Hurt becomes layer 1 after the base layer, and Flinch refers to it by that number. Bite
// lasts 1 s, or 50 frames, with its hits due 5 and 25 frames after its start, and then leads back
// to Idle.
std::shared_ptr<AnimatorController> CreatureController() {
    auto c = std::make_shared<AnimatorController>("Creature");
    c->AddFloat("Speed", 0.25f);
    c->AddInt("Weapon", 2);
    c->AddBool("Walk");
    c->AddTrigger("Attack");
    c->AddTrigger("Get Hit");
    c->AddLayer("Hurt", 0.f);
    c->AddState("Idle", 1.f, 0, true);
    c->AddState("Bite", 1.f, 0, false, "Idle");
    c->AddState("Flinch", 0.3f, 1);
    c->AddEvent("Bite", 0.f, "Woosh");
    c->AddEvent("Bite", 0.1f, "Hit", 15.f);
    c->AddEvent("Bite", 0.5f, "Hit", 5.f);
    c->AddTriggerTransition("Attack", "Bite");
    c->AddTriggerTransition("Get Hit", "Flinch");
    return c;
}

// Holds references only: the object and its components belong to the device's scene, so the device
// must be declared first and outlive this.
struct AnimatedObject {
    explicit AnimatedObject(TestDevice& d)
        : object(d.scene().CreateObject("Wolf")),
          animator(object.AddComponent<Animator>(CreatureController())),
          events(object.AddComponent<EventLog>()) {}
    // Members are initialised in the order declared here, and the other two are added to this
    // object, so it has to stay first.
    SceneObject& object;
    Animator& animator;
    EventLog& events;
};

TEST(Animation, ParametersHaveDefaultsPresenceAndTypes) {
    TestDevice d;
    AnimatedObject w(d);
    Animator& a = w.animator;
    EXPECT_EQ(a.ParameterCount(), 5);
    EXPECT_TRUE(a.HasParameter("Walk"));
    EXPECT_TRUE(a.HasParameter("Walk", AnimatorParameterType::Bool));
    EXPECT_FALSE(a.HasParameter("Walk", AnimatorParameterType::Float));
    EXPECT_FALSE(a.HasParameter("walk")) << "names are case-sensitive";
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.25f);
    EXPECT_EQ(a.GetInteger("Weapon"), 2);

    a.SetFloat("Speed", 3.5f);
    a.SetInteger("Weapon", -1);
    a.SetBool("Walk", true);
    a.SetTrigger("Attack");
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 3.5f);
    EXPECT_EQ(a.GetInteger("Weapon"), -1);
    EXPECT_TRUE(a.GetBool("Walk"));
    EXPECT_TRUE(a.GetBool("Attack")) << "a set trigger reads as true until taken up";
    a.ResetTrigger("Attack");
    EXPECT_FALSE(a.GetBool("Attack"));

    // Wrong names and wrong types change nothing and say so.
    a.SetBool("Run", true);
    a.SetFloat("Walk", 1.f);
    a.SetInteger("Speed", 7);
    EXPECT_FALSE(a.HasParameter("Run"));
    EXPECT_TRUE(a.GetBool("Walk"));
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 3.5f);
    EXPECT_TRUE(d.log.Contains(LogLevel::Warning, "[Animator] - 'Wolf': bool parameter 'Run' does not exist."));
    EXPECT_TRUE(d.log.Contains(LogLevel::Warning, "[Animator] - 'Wolf': parameter 'Walk' is a bool, not a float."));
    // One message for each of the three calls above: an unknown name, a bool set as a float and a
    // float set as an integer.
    EXPECT_EQ(d.log.Count("[Animator]"), 3);
}

TEST(Animation, DampedFloatFollowsTheSpringAtExactFrameTimes) {
    TestDevice d;
    AnimatedObject w(d);
    Animator& a = w.animator;
    a.SetFloat("Speed", 0.f);
    // First frame by hand: omega 20, x 0.4, d = 1 / 1.49184, k = -0.4, value = 1 - 1.4 d.
    a.SetFloat("Speed", 1.f, 0.1f, 0.02f);
    // Omega is 2 / 0.1 and x is 20 * 0.02. The divisor is 1 + 0.4 + 0.48 * 0.16 + 0.235 * 0.064 =
    // 1.49184, so the value after one frame is about 0.0616.
    EXPECT_NEAR(a.GetFloat("Speed"), 1.f - 1.4f / 1.49184f, 1e-5f);

    float previous = a.GetFloat("Speed");
    // With the frame above this makes 25 frames of 0.02 s, or 0.5 s, which is five times the damp
    // time of 0.1 s.
    for (int frame = 2; frame <= 25; ++frame) {
        a.SetFloat("Speed", 1.f, 0.1f, 0.02f);
        float now = a.GetFloat("Speed");
        EXPECT_GT(now, previous) << "frame " << frame;
        EXPECT_LE(now, 1.f) << "never overshoots, frame " << frame;
        previous = now;
    }
    EXPECT_GT(previous, 0.995f) << "five damp times bring it within half a percent";

    // A zero frame time changes nothing; an undamped set clears the spring's speed.
    a.SetFloat("Speed", 0.f);
    a.SetFloat("Speed", 1.f, 0.1f, 0.02f);
    float held = a.GetFloat("Speed");
    // The target differs from the value and the spring is already moving, so either one would show
    // if a zero frame time let anything through.
    a.SetFloat("Speed", 5.f, 0.1f, 0.f);
    EXPECT_EQ(a.GetFloat("Speed"), held);
    a.SetFloat("Speed", 0.5f);
    // Value and target are equal, so only leftover speed could move the value off 0.5.
    a.SetFloat("Speed", 0.5f, 0.1f, 0.02f);
    EXPECT_EQ(a.GetFloat("Speed"), 0.5f) << "no speed left over from the earlier damping";
}

TEST(Animation, TriggerStartsStateWhoseEventsFireAtAuthoredTimes) {
    TestDevice d;
    AnimatedObject w(d);
    w.events.Listen(w.animator, {"Woosh", "Hit"});
    // Runs frames 0 to 2, so the attack below is taken up in frame 3.
    d.Frame(3);
    EXPECT_TRUE(w.animator.IsInState("Idle"));

    w.animator.SetTrigger("Attack"); // before frame 3 (0-based) runs
    d.Frame();
    EXPECT_TRUE(w.animator.IsInState("Bite"));
    EXPECT_FALSE(w.animator.GetBool("Attack")) << "the transition took the trigger";
    ASSERT_EQ(w.events.fired.size(), 1u);
    EXPECT_EQ(w.events.fired[0].name, "Woosh");
    EXPECT_EQ(w.events.fired[0].frame, 3);

    // Frames 4 to 7. The next one, frame 8, is 0.1 s after the start and brings the first hit.
    d.Frame(4);
    EXPECT_EQ(w.events.fired.size(), 1u) << "0.08 s into the state the hit is not due";
    d.Frame();
    ASSERT_EQ(w.events.fired.size(), 2u);
    EXPECT_EQ(w.events.fired[1].name, "Hit");
    EXPECT_EQ(w.events.fired[1].frame, 8);
    EXPECT_FLOAT_EQ(w.events.fired[1].floatParameter, 15.f);
    EXPECT_NEAR(w.events.fired[1].time - w.events.fired[0].time, 0.1, 1e-6);

    // Frames 9 to 28. The second hit is due 0.5 s, or 25 frames, after frame 3.
    d.Frame(20);
    ASSERT_EQ(w.events.fired.size(), 3u);
    EXPECT_EQ(w.events.fired[2].frame, 28);
    EXPECT_FLOAT_EQ(w.events.fired[2].floatParameter, 5.f);

    // One second after entering, the state hands over to Idle.
    d.Frame(24);
    EXPECT_TRUE(w.animator.IsInState("Bite"));
    d.Frame();
    EXPECT_TRUE(w.animator.IsInState("Idle"));
    EXPECT_EQ(w.events.fired.size(), 3u);
}

TEST(Animation, SpeedScalesEventTimesAndLoopsRepeatThem) {
    TestDevice d;
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Walk", 0.5f, 0, true);
    c->AddEvent("Walk", 0.25f, "Footstep");
    auto& o = d.scene().CreateObject("Walker");
    auto& a = o.AddComponent<Animator>(c);
    auto& log = o.AddComponent<EventLog>();
    log.Listen(a, {"Footstep"});

    d.Frame(); // enters Walk at frame 0
    d.Frame(100);
    ASSERT_EQ(log.fired.size(), 4u) << "two seconds of a half-second loop";
    for (size_t i = 0; i < log.fired.size(); ++i)
        EXPECT_EQ(log.fired[i].frame, static_cast<int64_t>(13 + 25 * i)) << "step " << i;

    log.fired.clear();
    a.SetSpeed(2.f);
    // The loop is at the start of a round here, 2 s after entering. Fifty frames at double speed
    // cover another 2 s of the state, so four more steps fall due.
    d.Frame(50);
    EXPECT_EQ(log.fired.size(), 4u) << "one second at double speed is four rounds";
}

TEST(Animation, EventsByHandReachLiveReceiversOnly) {
    TestDevice d;
    AnimatedObject w(d);
    auto& other = d.scene().CreateObject("Other");
    auto& second = other.AddComponent<EventLog>();
    w.events.Listen(w.animator, {"Hit"});
    second.Listen(w.animator, {"Hit"});

    // The return value is the number of receivers reached, and they are called within FireEvent
    // itself, with no frame needed.
    EXPECT_EQ(w.animator.FireEvent("Hit"), 2);
    EXPECT_EQ(w.events.fired.size(), 1u);
    EXPECT_EQ(second.fired.size(), 1u);

    d.app.Destroy(other);
    // The frame lets the destruction take effect before the event is fired again.
    d.Frame();
    EXPECT_EQ(w.animator.FireEvent("Hit"), 1) << "a destroyed receiver is dropped";

    w.animator.RemoveEventHandlers(w.events);
    EXPECT_EQ(w.animator.FireEvent("Hit"), 0);
    EXPECT_TRUE(d.log.Contains(LogLevel::Warning, "[Animator] - 'Wolf': animation event 'Hit' has no receiver."));
}

TEST(Animation, LayersHaveWeightsAndTheirOwnStates) {
    TestDevice d;
    AnimatedObject w(d);
    Animator& a = w.animator;
    ASSERT_EQ(a.LayerCount(), 2);
    EXPECT_EQ(a.GetLayerIndex("Hurt"), 1);
    EXPECT_EQ(a.GetLayerIndex("Missing"), -1);
    EXPECT_EQ(a.GetLayerName(0), "Base Layer");
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0.f);
    a.SetLayerWeight(1, 0.3f);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0.3f);
    // A weight above 1 is cut to 1, while an index with no layer, as below, leaves a warning.
    a.SetLayerWeight(1, 7.f);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 1.f);
    a.SetLayerWeight(5, 1.f);
    EXPECT_TRUE(d.log.Contains(LogLevel::Warning, "[Animator] - 'Wolf': layer 5 does not exist."));

    d.Frame();
    // Both triggers are set before the same frame, so neither layer can get a pass to itself.
    a.SetTrigger("Get Hit");
    a.SetTrigger("Attack");
    d.Frame();
    EXPECT_TRUE(a.IsInState("Flinch", 1));
    EXPECT_TRUE(a.IsInState("Bite", 0)) << "each layer takes its own trigger in the same pass";
}

TEST(Animation, ConditionsMoveBetweenStatesAndValueChangesRestartThem) {
    TestDevice d;
    auto c = std::make_shared<AnimatorController>("Body");
    c->AddBool("Walk");
    c->AddInt("Weapon");
    c->AddFloat("Speed");
    c->AddState("Idle", 1.f, 0, true);
    c->AddState("Walk", 1.f, 0, true);
    c->AddState("Run", 1.f, 0, true);
    int arms = c->AddLayer("Arms", 1.f);
    c->AddState("Hands", 1.f, arms, true);
    c->AddState("Change Weapon", 0.5f, arms, false, "Hands");
    c->AddEvent("Change Weapon", 0.2f, "ChangeWeapon");
    // Order matters among the transitions of a layer. Walk is still true when Speed rises to 6, so
    // both conditions hold and Run wins by being added first.
    c->AddTransition("Speed", AnimatorCondition::Greater, 4.f, "Run");
    c->AddTransition("Walk", AnimatorCondition::If, 0.f, "Walk");
    c->AddTransition("Walk", AnimatorCondition::IfNot, 0.f, "Idle");
    // This transition acts on the arms layer because that is where its target state lives, and it
    // needs the value to differ from the last one seen. Setting Weapon to 3 starts it once, and
    // setting 3 again does not.
    c->AddTransition("Weapon", AnimatorCondition::Changed, 0.f, "Change Weapon");
    auto& o = d.scene().CreateObject("Player");
    auto& a = o.AddComponent<Animator>(c);
    auto& log = o.AddComponent<EventLog>();
    log.Listen(a, {"ChangeWeapon"});

    d.Frame();
    EXPECT_TRUE(a.IsInState("Idle"));
    EXPECT_TRUE(a.IsInState("Hands", arms)) << "a value at its default is no change";
    a.SetBool("Walk", true);
    d.Frame();
    EXPECT_TRUE(a.IsInState("Walk"));
    d.Frame(10);
    EXPECT_NEAR(a.CurrentStateTime(), 0.2f, 1e-4f) << "a condition that keeps holding does not restart its state";
    a.SetFloat("Speed", 6.f);
    d.Frame();
    EXPECT_TRUE(a.IsInState("Run")) << "the first transition that holds wins";
    // Both values go back together: with Speed no longer above 4 and Walk false, only the
    // transition to Idle holds.
    a.SetFloat("Speed", 0.f);
    a.SetBool("Walk", false);
    d.Frame();
    EXPECT_TRUE(a.IsInState("Idle"));

    a.SetInteger("Weapon", 3);
    d.Frame();
    EXPECT_TRUE(a.IsInState("Change Weapon", arms));
    EXPECT_TRUE(a.IsInState("Idle")) << "the other layer is untouched";
    d.Frame(10);
    ASSERT_EQ(log.fired.size(), 1u);
    EXPECT_EQ(log.fired[0].frame, 24) << "entered in frame 14, 0.2 s later";
    a.SetInteger("Weapon", 3);
    // Change Weapon lasts 25 frames from frame 14, so it ends within this stretch and the arms are
    // back in Hands. A restart would have fired a second event.
    d.Frame(25);
    EXPECT_EQ(log.fired.size(), 1u) << "the same value again is no change";
    EXPECT_TRUE(a.IsInState("Hands", arms));
}

TEST(Animation, HandlerMaySwapTheControllerMidPass) {
    TestDevice d;
    AnimatedObject w(d);
    auto calm = std::make_shared<AnimatorController>("Calm");
    calm->AddState("Sit", 1.f);
    int hits = 0;
    w.animator.AddEventHandler("Woosh", w.events, [&](const AnimationEvent&) {
        ++hits;
        // Woosh fires at the very start of Bite, so the controller is replaced while the animator
        // is still working through that state's events. The pass must cope with losing them, and
        // the new controller starts in Sit with none of the old parameters.
        w.animator.SetController(calm);
    });
    w.animator.SetTrigger("Attack");
    d.Frame(3);
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(w.animator.IsInState("Sit"));
    EXPECT_FALSE(w.animator.HasParameter("Attack"));
}

TEST(Animation, DisabledAnimatorStandsStill) {
    TestDevice d;
    AnimatedObject w(d);
    w.events.Listen(w.animator, {"Hit", "Woosh"});
    w.animator.SetTrigger("Attack");
    // The trigger is set first and stays set while the animator is off, since no pass runs to take
    // it up. The service does not count a disabled animator.
    w.animator.SetEnabled(false);
    d.Frame(10);
    EXPECT_TRUE(w.events.fired.empty());
    EXPECT_TRUE(w.animator.GetBool("Attack"));
    EXPECT_EQ(AnimationService::Of(d.app).Count(), 0);
    w.animator.SetEnabled(true);
    d.Frame();
    EXPECT_TRUE(w.animator.IsInState("Bite"));
    // Only Woosh, due at the start of Bite, has fired. The ten frames spent disabled are not made
    // up for, or the hit at 0.1 s would be here too.
    EXPECT_EQ(w.events.fired.size(), 1u);
}

} // namespace
} // namespace ew
