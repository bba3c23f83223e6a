/*
 * Builds the tables an Animator later reads by index: layers, states, parameters and transitions.
 * States refer to layers by index, while transitions and next states refer by name and are looked
 * up when a pass runs. A layer must exist before its states, and a state before its events and the
 * transitions into it.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>

namespace ew {

AnimatorController::AnimatorController(std::string name) : m_Name(std::move(name)) {
    m_Layers.push_back({"Base Layer", 1.f, {}});
}

// Replacing in place keeps the parameter's index and its position in the list.
void AnimatorController::AddParameter(AnimatorParameterInfo info) {
    int existing = FindParameter(info.name);
    if (existing >= 0) m_Parameters[existing] = std::move(info);
    else m_Parameters.push_back(std::move(info));
}

void AnimatorController::AddFloat(std::string name, float defaultValue) {
    AddParameter({std::move(name), AnimatorParameterType::Float, defaultValue, 0, false});
}
void AnimatorController::AddInt(std::string name, int defaultValue) {
    AddParameter({std::move(name), AnimatorParameterType::Int, 0.f, defaultValue, false});
}
void AnimatorController::AddBool(std::string name, bool defaultValue) {
    AddParameter({std::move(name), AnimatorParameterType::Bool, 0.f, 0, defaultValue});
}
void AnimatorController::AddTrigger(std::string name) {
    AddParameter({std::move(name), AnimatorParameterType::Trigger, 0.f, 0, false});
}

int AnimatorController::AddLayer(std::string name, float defaultWeight) {
    m_Layers.push_back({std::move(name), std::clamp(defaultWeight, 0.f, 1.f), {}});
    return static_cast<int>(m_Layers.size()) - 1;
}

// State names are unique across all layers, since lookups by name do not take a layer. The next
// state is not checked, so it may be added later; a name that is never added leaves the state
// holding at its end.
bool AnimatorController::AddState(std::string name, float length, int layer, bool loop, std::string next) {
    if (layer < 0 || layer >= static_cast<int>(m_Layers.size()) || FindState(name) >= 0) return false;
    // This has to copy the name before the line below moves it away.
    if (m_Layers[layer].defaultState.empty()) m_Layers[layer].defaultState = name;
    m_States.push_back({std::move(name), layer, std::max(0.f, length), loop, std::move(next), {}});
    return true;
}

bool AnimatorController::SetDefaultState(int layer, std::string state) {
    int s = FindState(state);
    if (layer < 0 || layer >= static_cast<int>(m_Layers.size()) || s < 0 || m_States[s].layer != layer) return false;
    m_Layers[layer].defaultState = std::move(state);
    return true;
}

// Negative times become 0. A time beyond the length of a state is accepted, but unless that length
// is 0 the clock never gets there and the event does not fire.
bool AnimatorController::AddEvent(std::string_view state, float time, std::string eventName, float floatParameter,
                                  int intParameter, std::string stringParameter) {
    int s = FindState(state);
    if (s < 0) return false;
    auto& events = m_States[s].events;
    AnimationEvent e{std::move(eventName), floatParameter, intParameter, std::move(stringParameter),
                     std::max(0.f, time), m_States[s].name};
    // Stable: events at the same time fire in the order they were added.
    auto at = std::upper_bound(events.begin(), events.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events.insert(at, std::move(e));
    return true;
}

// The state must exist but the trigger's name is not checked; a pass skips a transition whose
// trigger it cannot find.
bool AnimatorController::AddTriggerTransition(std::string trigger, std::string state) {
    if (FindState(state) < 0) return false;
    m_TriggerTransitions.push_back({std::move(trigger), std::move(state)});
    return true;
}

// The order of these calls is the priority: the first condition that can move a layer shuts out
// later ones for that pass.
bool AnimatorController::AddTransition(std::string parameter, AnimatorCondition condition, float threshold,
                                       std::string state) {
    if (FindState(state) < 0) return false;
    m_ConditionTransitions.push_back({std::move(parameter), condition, threshold, std::move(state)});
    return true;
}

// States are only ever appended, so an index returned here stays valid for this controller.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < m_Parameters.size(); ++i)
        if (m_Parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

} // namespace ew
