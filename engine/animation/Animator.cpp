/*
 * Turns a shared, read-only controller into running state for one object. The setters and Play
 * only record wishes: a value, a set trigger, a pending state. Advance then takes them up in a
 * fixed order: triggers, pending states, conditions, and last the clock of each layer, which fires
 * the events it passes. Values and layers are parallel to the controller's parameter and layer
 * lists, so an index found in one is used in the other. Event handlers run inside Advance and may
 * call back into the animator.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimationService.h"
#include "engine/base/Log.h"
#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"

#include <algorithm>

namespace ew {

namespace {
// Both ends of an event window shift by this same amount, so neighbouring windows neither overlap
// nor leave a gap. An event at 0.1 s fires when the clock reaches 0.099995, and the next pass,
// starting there, leaves it out.
constexpr double kEventTolerance = 1e-5;

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

const std::vector<AnimatorParameterInfo> kNoParameters;
} // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

// Values and layers are sized here once, so the controller's parameters and layers must be
// complete before this call. Event handlers and speed are kept. With a null controller both lists
// stay empty and Advance does nothing.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_Controller = std::move(controller);
    m_Values.clear();
    m_Layers.clear();
    if (!m_Controller) return;
    for (auto& p : m_Controller->Parameters()) {
        Value v{p.defaultFloat, p.defaultInt, p.defaultBool, 0.f, 0.f};
        // Starting from the default keeps a Changed transition from firing merely because the
        // animator has just started.
        v.seen = AsNumber(v, p.type);
        m_Values.push_back(v);
    }
    for (auto& l : m_Controller->Layers()) {
        LayerRun run;
        run.weight = l.defaultWeight;
        // The default state is entered by the next pass like a played one, so its events at time 0
        // fire too. A layer without states gets -1 and stays idle.
        run.pending = m_Controller->FindState(l.defaultState);
        m_Layers.push_back(run);
    }
}

void Animator::Awake() {}
void Animator::OnEnable() { AnimationService::Of(GetApp()).Add(*this); }
void Animator::OnDisable() { AnimationService::Of(GetApp()).Remove(*this); }

const std::vector<AnimatorParameterInfo>& Animator::Parameters() const {
    return m_Controller ? m_Controller->Parameters() : kNoParameters;
}

bool Animator::HasParameter(std::string_view name) const {
    return m_Controller && m_Controller->FindParameter(name) >= 0;
}

bool Animator::HasParameter(std::string_view name, AnimatorParameterType type) const {
    int i = m_Controller ? m_Controller->FindParameter(name) : -1;
    return i >= 0 && m_Controller->Parameters()[i].type == type;
}

// The index is valid for both the controller's parameters and m_Values. Callers treat -1 as
// already reported and fall back quietly.
int Animator::Resolve(std::string_view name, AnimatorParameterType type, const char* what) const {
    int i = m_Controller ? m_Controller->FindParameter(name) : -1;
    if (i < 0) {
        GetLog().Warning("[Animator] - '{}': {} parameter '{}' does not exist.", GetObject().Name(), what, name);
        return -1;
    }
    auto actual = m_Controller->Parameters()[i].type;
    if (actual != type) {
        GetLog().Warning("[Animator] - '{}': parameter '{}' is a {}, not a {}.", GetObject().Name(), name,
                         TypeName(actual), what);
        return -1;
    }
    return i;
}

float Animator::GetFloat(std::string_view name) const {
    int i = Resolve(name, AnimatorParameterType::Float, "float");
    return i < 0 ? 0.f : m_Values[i].f;
}

void Animator::SetFloat(std::string_view name, float value) {
    int i = Resolve(name, AnimatorParameterType::Float, "float");
    if (i < 0) return;
    m_Values[i].f = value;
    // Without this, a later damped call would start with the speed left over from the earlier
    // motion.
    m_Values[i].velocity = 0.f;
}

// Meant to be called repeatedly, as each call moves the value by one deltaTime step and keeps the
// spring's velocity for the next.
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    int i = Resolve(name, AnimatorParameterType::Float, "float");
    if (i < 0) return;
    Value& v = m_Values[i];
    v.f = SmoothDamp(v.f, value, v.velocity, dampTime, deltaTime);
}

int Animator::GetInteger(std::string_view name) const {
    int i = Resolve(name, AnimatorParameterType::Int, "int");
    return i < 0 ? 0 : m_Values[i].i;
}

void Animator::SetInteger(std::string_view name, int value) {
    int i = Resolve(name, AnimatorParameterType::Int, "int");
    if (i >= 0) m_Values[i].i = value;
}

// Triggers are tested first because Resolve would log a type warning for them.
bool Animator::GetBool(std::string_view name) const {
    if (HasParameter(name, AnimatorParameterType::Trigger)) return m_Values[m_Controller->FindParameter(name)].b;
    int i = Resolve(name, AnimatorParameterType::Bool, "bool");
    return i >= 0 && m_Values[i].b;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = Resolve(name, AnimatorParameterType::Bool, "bool");
    if (i >= 0) m_Values[i].b = value;
}

void Animator::SetTrigger(std::string_view name) {
    int i = Resolve(name, AnimatorParameterType::Trigger, "trigger");
    if (i >= 0) m_Values[i].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    int i = Resolve(name, AnimatorParameterType::Trigger, "trigger");
    if (i >= 0) m_Values[i].b = false;
}

int Animator::GetLayerIndex(std::string_view name) const {
    if (!m_Controller) return -1;
    auto& layers = m_Controller->Layers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string_view Animator::GetLayerName(int layer) const {
    if (!m_Controller || layer < 0 || layer >= LayerCount()) return {};
    return m_Controller->Layers()[layer].name;
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < LayerCount() ? m_Layers[layer].weight : 0.f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= LayerCount()) {
        GetLog().Warning("[Animator] - '{}': layer {} does not exist.", GetObject().Name(), layer);
        return;
    }
    m_Layers[layer].weight = Clamp01(weight);
}

// The last call before a pass wins within a layer, and a trigger that moves the layer in that pass
// discards it.
void Animator::Play(std::string_view state) {
    int s = m_Controller ? m_Controller->FindState(state) : -1;
    if (s < 0) {
        GetLog().Warning("[Animator] - '{}': state '{}' does not exist.", GetObject().Name(), state);
        return;
    }
    m_Layers[m_Controller->States()[s].layer].pending = s;
}

std::string_view Animator::CurrentStateName(int layer) const {
    if (layer < 0 || layer >= LayerCount() || m_Layers[layer].state < 0) return {};
    return m_Controller->States()[m_Layers[layer].state].name;
}

bool Animator::IsInState(std::string_view state, int layer) const {
    // The empty check matters because a layer with no state reports an empty name, which would
    // otherwise match.
    return !state.empty() && CurrentStateName(layer) == state;
}

float Animator::CurrentStateTime(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0.f;
    return static_cast<float>(m_Layers[layer].time);
}

void Animator::AddEventHandler(std::string eventName, Component& receiver, EventHandler handler) {
    if (!handler) return;
    m_Handlers.push_back({std::move(eventName), Ref<Component>(receiver), std::move(handler)});
}

// Handlers whose receiver is already gone are cleared in the same sweep.
void Animator::RemoveEventHandlers(const Component& receiver) {
    std::erase_if(m_Handlers, [&](const Handler& h) { return !h.receiver || h.receiver.Get() == &receiver; });
}

int Animator::FireEvent(std::string_view eventName) {
    AnimationEvent e;
    e.name = std::string(eventName);
    return FireEvent(e);
}

// Because the matching handlers are copied first, one removed by an earlier handler of the same
// event still runs, while one added waits for the next event.
int Animator::FireEvent(const AnimationEvent& event) {
    std::erase_if(m_Handlers, [](const Handler& h) { return !h.receiver; });
    // A handler may add or remove handlers; run the ones registered now.
    std::vector<Handler> matching;
    for (auto& h : m_Handlers)
        if (h.name == event.name) matching.push_back(h);
    int ran = 0;
    for (auto& h : matching) {
        // An earlier handler may have destroyed this receiver, so it is tested again just before
        // the call.
        if (!h.receiver) continue;
        h.fn(event);
        ++ran;
    }
    if (ran == 0)
        GetLog().Warning("[Animator] - '{}': animation event '{}' has no receiver.", GetObject().Name(), event.name);
    return ran;
}

float Animator::AsNumber(const Value& v, AnimatorParameterType type) {
    switch (type) {
    case AnimatorParameterType::Float: return v.f;
    case AnimatorParameterType::Int: return static_cast<float>(v.i);
    default: return v.b ? 1.f : 0.f;
    }
}

// Every type is compared as a float, with bools and triggers as 0 or 1, so If also holds for any
// nonzero number. Equals and NotEqual are exact, without tolerance.
bool Animator::Holds(const ConditionTransition& t, int parameter) const {
    const Value& v = m_Values[parameter];
    const float x = AsNumber(v, m_Controller->Parameters()[parameter].type);
    switch (t.condition) {
    case AnimatorCondition::If: return x != 0.f;
    case AnimatorCondition::IfNot: return x == 0.f;
    case AnimatorCondition::Greater: return x > t.threshold;
    case AnimatorCondition::Less: return x < t.threshold;
    case AnimatorCondition::Equals: return x == t.threshold;
    case AnimatorCondition::NotEqual: return x != t.threshold;
    case AnimatorCondition::Changed: return x != v.seen;
    }
    return false;
}

// The entered flag does two jobs in Advance: it stops further transitions into the layer during
// this pass, and it makes the clock step fire only the events at time 0. Clearing pending drops
// any state still waiting.
void Animator::Enter(int layer, int state) {
    LayerRun& run = m_Layers[layer];
    run.state = state;
    run.time = 0.0;
    run.pending = -1;
    run.entered = true;
}

// The range includes its start only for a state just entered or a round just begun; otherwise the
// previous pass has already fired events at that point. If a handler swaps the controller, the
// rest of this window still fires from the old one.
void Animator::FireWindow(int state, double from, double to, bool includeFrom) {
    // Copy: a handler may swap the controller.
    auto controller = m_Controller;
    for (const AnimationEvent& e : controller->States()[state].events) {
        double t = e.time;
        // Already fired when from + tolerance reached it.
        bool after = includeFrom ? t + kEventTolerance >= from : t > from + kEventTolerance;
        if (after && t <= to + kEventTolerance) FireEvent(e);
    }
}

void Animator::Advance(float deltaTime) {
    if (!m_Controller) return;
    auto controller = m_Controller; // kept alive through handlers
    const auto& states = controller->States();

    // Triggers: the first set trigger (in authored order) with a transition into a layer moves it.
    for (auto& run : m_Layers) run.entered = false;
    for (auto& tr : controller->TriggerTransitions()) {
        int p = controller->FindParameter(tr.trigger);
        int s = controller->FindState(tr.state);
        if (p < 0 || s < 0 || !m_Values[p].b) continue;
        if (controller->Parameters()[p].type != AnimatorParameterType::Trigger) continue;
        int layer = states[s].layer;
        // The trigger is left set here, so it can still move the layer in a later pass. Two
        // triggers set together for one layer are thus taken up one pass after the other.
        if (m_Layers[layer].entered) continue;
        m_Values[p].b = false;
        Enter(layer, s);
    }
    // Pending states come after triggers and before conditions, so a condition cannot override a
    // state in the pass that enters it.
    for (size_t l = 0; l < m_Layers.size(); ++l)
        if (!m_Layers[l].entered && m_Layers[l].pending >= 0) Enter(static_cast<int>(l), m_Layers[l].pending);
    for (auto& tr : controller->ConditionTransitions()) {
        int p = controller->FindParameter(tr.parameter);
        int s = controller->FindState(tr.state);
        if (p < 0 || s < 0) continue;
        int layer = states[s].layer;
        if (m_Layers[layer].entered || !Holds(tr, p)) continue;
        // A bool that stays true would otherwise restart its state on every pass and hold its
        // clock at 0.
        if (tr.condition != AnimatorCondition::Changed && m_Layers[layer].state == s) continue;
        Enter(layer, s);
    }
    // Recorded before any handler runs, so a value changed by a handler counts as a change in the
    // next pass.
    for (size_t p = 0; p < m_Values.size(); ++p)
        m_Values[p].seen = AsNumber(m_Values[p], controller->Parameters()[p].type);

    const double dt = std::max(0.0, static_cast<double>(deltaTime) * m_Speed);
    // Handlers run in the middle of this: one may even swap the controller, which ends the pass.
    auto fire = [&](int state, double from, double to, bool includeFrom) {
        FireWindow(state, from, to, includeFrom);
        // False once a handler has put in another controller; the indices and layer references
        // used below would then belong to the old one.
        return controller == m_Controller;
    };
    for (size_t l = 0; l < m_Layers.size(); ++l) {
        const int state = m_Layers[l].state;
        if (state < 0) continue;
        // A state just entered does not use up this frame's time; its clock starts moving in the
        // next pass.
        if (m_Layers[l].entered) {
            if (!fire(state, 0.0, 0.0, true)) return;
            continue;
        }
        const AnimatorState& st = states[state];
        const double from = m_Layers[l].time;
        const double to = from + dt;
        // A state of length 0 has no end: its clock keeps growing, and neither loop nor next takes
        // effect.
        if (st.length <= 0.f || to + kEventTolerance < st.length) {
            m_Layers[l].time = to;
            if (!fire(state, from, to, false)) return;
            continue;
        }
        if (st.loop) {
            // Finish this round, then as many whole and partial rounds as the step covers.
            double rest = to - st.length;
            int rounds = 0;
            while (rest + kEventTolerance >= st.length) {
                rest -= st.length;
                ++rounds;
            }
            // The tolerance can end a round slightly early, which leaves rest just below zero.
            rest = std::max(0.0, rest);
            m_Layers[l].time = rest;
            if (!fire(state, from, st.length, false)) return;
            for (int r = 0; r < rounds; ++r)
                if (!fire(state, 0.0, st.length, true)) return;
            if (!fire(state, 0.0, rest, true)) return;
            continue;
        }
        // The clock stops exactly at the length, so without a next state later passes fire nothing
        // more. Time beyond the end is not carried into the next state.
        m_Layers[l].time = st.length;
        if (!fire(state, from, st.length, false)) return;
        int next = st.next.empty() ? -1 : controller->FindState(st.next);
        // A next state in another layer is ignored. The state comparison catches a handler that
        // set the same controller again, which resets the layer although the pointer still
        // matches.
        if (next >= 0 && states[next].layer == static_cast<int>(l) && m_Layers[l].state == state) {
            Enter(static_cast<int>(l), next);
            if (!fire(next, 0.0, 0.0, true)) return;
        }
    }
}

} // namespace ew
