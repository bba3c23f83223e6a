#pragma once
// Runs one object's animation controller: parameter values, the current state of each layer,
// layer weights, and the timed events of the states it plays.
//
// Timing. The device's animation service advances every live animator once per frame, after
// the components' Update and the routines and before LateUpdate, by the frame's (scaled) time
// times Speed(). Triggers set, conditions met and states played during a frame are taken up in
// that same pass:
// the state is entered with its time at 0 and its events at time 0 fire then. An event at time t
// fires in the first pass at which the state has run for t seconds or more (1e-5 s tolerance, so
// five frames of 0.02 s reach an event at 0.1 s). A looping state fires its events again on every
// round; a non-looping state with a next state enters it when its length is reached.
//
// Events call receivers by name: a component registers a handler for an event name with
// AddEventHandler, and the handler runs while the component lives (enabled or not, as for a
// message). An event nobody receives is logged as a warning.
#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

class Animator : public Component {
public:
    using EventHandler = std::function<void(const AnimationEvent&)>;

    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    // Parameters go back to their defaults and each layer to its default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return m_Controller.get(); }

    // ---- parameters -----------------------------------------------------------------------------
    // Names are exact and case-sensitive. Setting or reading a parameter that does not exist (or
    // has another type) logs a warning and changes nothing; reads then give 0 / false.
    bool HasParameter(std::string_view name) const;
    bool HasParameter(std::string_view name, AnimatorParameterType type) const;
    int ParameterCount() const { return static_cast<int>(m_Values.size()); }
    const std::vector<AnimatorParameterInfo>& Parameters() const;

    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    // Damped: moves the parameter toward `value` by a critically damped spring,
    //   omega = 2 / dampTime, x = omega * deltaTime, d = 1 / (1 + x + 0.48 x^2 + 0.235 x^3),
    //   e = current - value, k = (velocity + omega * e) * deltaTime,
    //   velocity <- (velocity - omega * k) * d, current <- value + (e + k) * d,
    // never passing `value` (SmoothDamp in engine/math). The velocity is kept per parameter and
    // cleared by an undamped SetFloat. deltaTime <= 0 changes nothing; dampTime is at least 1e-4 s.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    int GetInteger(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    // Also reads a trigger: true while it is set and not yet taken up.
    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    // A set trigger stays set until a transition takes it up or it is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // ---- layers and states ----------------------------------------------------------------------
    int LayerCount() const { return static_cast<int>(m_Layers.size()); }
    // -1 when there is no layer of that name.
    int GetLayerIndex(std::string_view name) const;
    std::string_view GetLayerName(int layer) const;
    // 0 for a layer that does not exist.
    float GetLayerWeight(int layer) const;
    // Clamped to 0..1; a layer that does not exist is logged and ignored.
    void SetLayerWeight(int layer, float weight);

    // Enters the state in the next animation pass (in its own layer). An unknown state is logged.
    void Play(std::string_view state);
    // Empty when the layer has no state.
    std::string_view CurrentStateName(int layer = 0) const;
    bool IsInState(std::string_view state, int layer = 0) const;
    // Seconds the current state has run (within the current round for a looping state).
    float CurrentStateTime(int layer = 0) const;
    float Speed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed < 0.f ? 0.f : speed; }

    // ---- events ---------------------------------------------------------------------------------
    // The handler runs while `receiver` lives; handlers of one name run in the order added.
    void AddEventHandler(std::string eventName, Component& receiver, EventHandler handler);
    void RemoveEventHandlers(const Component& receiver);
    // Fires an event at once, as an animation would. Returns how many handlers ran.
    int FireEvent(const AnimationEvent& event);
    int FireEvent(std::string_view eventName);

    // One animation pass; the animation service calls it every frame.
    void Advance(float deltaTime);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Value {
        float f = 0.f;
        int i = 0;
        bool b = false;
        float velocity = 0.f; // of the damped float
        float seen = 0.f;     // the value as of the last pass, for Changed transitions
    };
    struct LayerRun {
        float weight = 1.f;
        int state = -1;        // index into the controller's states
        double time = 0.0;     // in the current round
        int pending = -1;      // state to enter in the next pass
        bool entered = false;  // entered in this pass
    };
    struct Handler {
        std::string name;
        Ref<Component> receiver;
        EventHandler fn;
    };

    // Index of the parameter of that name and type, or -1 (logged).
    int Resolve(std::string_view name, AnimatorParameterType type, const char* what) const;
    void Enter(int layer, int state);
    bool Holds(const ConditionTransition& t, int parameter) const;
    static float AsNumber(const Value& v, AnimatorParameterType type);
    // Fires the state's events whose time lies in (from, to], or [from, to] when includeFrom.
    void FireWindow(int state, double from, double to, bool includeFrom);

    std::shared_ptr<const AnimatorController> m_Controller;
    std::vector<Value> m_Values;
    std::vector<LayerRun> m_Layers;
    std::vector<Handler> m_Handlers;
    float m_Speed = 1.f;
};

} // namespace ew
