#pragma once
// The authored half of an animator: parameters with their defaults, layers, states with their
// length and timed events, and the transitions that triggers start. One controller is shared
// (read-only) by every animator that uses it.
//
//   auto c = std::make_shared<AnimatorController>("Wolf");
//   c->AddBool("Walk");
//   c->AddTrigger("Attack");
//   c->AddState("Idle", 1.f, 0, /*loop*/ true);
//   c->AddState("Bite", 0.8f, 0, false, /*next*/ "Idle");
//   c->AddEvent("Bite", 0.35f, "OnAnimationDamage");
//   c->AddTriggerTransition("Attack", "Bite");
//   c->AddTransition("Walk", AnimatorCondition::If, 0.f, "Walk");
#include <string>
#include <string_view>
#include <vector>

namespace ew {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameterInfo {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.f;
    int defaultInt = 0;
    bool defaultBool = false;
};

// What a receiver is handed when an event fires.
struct AnimationEvent {
    std::string name;
    float floatParameter = 0.f;
    int intParameter = 0;
    std::string stringParameter;
    float time = 0.f;      // authored time in its state; 0 for events fired by hand
    std::string stateName; // the state that fired it; empty for events fired by hand
};

struct AnimatorState {
    std::string name;
    int layer = 0;
    float length = 1.f; // seconds at speed 1
    bool loop = false;
    std::string next;   // entered when a non-looping state ends; empty: the state holds its last pose
    std::vector<AnimationEvent> events; // kept sorted by time
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1.f;
    std::string defaultState; // entered when the animator starts; the layer's first state if empty
};

struct TriggerTransition {
    std::string trigger;
    std::string state;
};

// Tests on a float, int or bool parameter. If/IfNot read a bool; Greater/Less/Equals/NotEqual
// compare a number with the threshold; Changed holds in the pass after any change of the value.
enum class AnimatorCondition { If, IfNot, Greater, Less, Equals, NotEqual, Changed };

struct ConditionTransition {
    std::string parameter;
    AnimatorCondition condition = AnimatorCondition::If;
    float threshold = 0.f;
    std::string state;
};

class AnimatorController {
public:
    // Layer 0, "Base Layer" with weight 1, always exists.
    explicit AnimatorController(std::string name = "Controller");

    const std::string& Name() const { return m_Name; }

    // Adding a parameter whose name is taken replaces it.
    void AddFloat(std::string name, float defaultValue = 0.f);
    void AddInt(std::string name, int defaultValue = 0);
    void AddBool(std::string name, bool defaultValue = false);
    void AddTrigger(std::string name);

    // Returns the new layer's index.
    int AddLayer(std::string name, float defaultWeight = 0.f);
    // False (nothing added) for a layer that does not exist or a state name already used.
    bool AddState(std::string name, float length, int layer = 0, bool loop = false, std::string next = {});
    bool SetDefaultState(int layer, std::string state);
    // An event at `time` seconds into the state. False when the state does not exist.
    bool AddEvent(std::string_view state, float time, std::string eventName, float floatParameter = 0.f,
                  int intParameter = 0, std::string stringParameter = {});
    // When the trigger is set, its state is entered from whatever state its layer is in (itself too).
    bool AddTriggerTransition(std::string trigger, std::string state);
    // When the condition holds, its state is entered from any other state of its layer (a
    // Changed transition also restarts the state it is in). Checked after the triggers, in the
    // order added; one transition per layer and pass.
    bool AddTransition(std::string parameter, AnimatorCondition condition, float threshold, std::string state);

    const std::vector<AnimatorParameterInfo>& Parameters() const { return m_Parameters; }
    const std::vector<AnimatorLayer>& Layers() const { return m_Layers; }
    const std::vector<AnimatorState>& States() const { return m_States; }
    const std::vector<TriggerTransition>& TriggerTransitions() const { return m_TriggerTransitions; }
    const std::vector<ConditionTransition>& ConditionTransitions() const { return m_ConditionTransitions; }
    // Index into States(), or -1.
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;

private:
    void AddParameter(AnimatorParameterInfo info);

    std::string m_Name;
    std::vector<AnimatorParameterInfo> m_Parameters;
    std::vector<AnimatorLayer> m_Layers;
    std::vector<AnimatorState> m_States;
    std::vector<TriggerTransition> m_TriggerTransitions;
    std::vector<ConditionTransition> m_ConditionTransitions;
};

} // namespace ew
