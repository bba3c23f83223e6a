/*
 * Drives one device's frame loop: Step advances the clock, starts waiting components, runs physics
 * steps and frame hooks with service hooks between them, then carries out destroys and scene
 * loads. Component hooks go through FrameDispatcher, whose lists hold raw pointers; each component
 * stores its index in them, and disabling it takes it out. Starts and destroys are queued as life
 * tokens instead, so a target that died meanwhile is skipped. Hooks can change the queues, the
 * component lists and the services while a loop walks them, which shapes how the loops are
 * written.
 */
#include "engine/core/App.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace ew {

// ---- FrameDispatcher ----

void FrameDispatcher::Add(Component& c) {
    for (int h = 0; h < Component::kFrameHookCount; ++h) {
        // Hooks known to be left at their default stay out: with m_SkippedHooks at 2 (the Update
        // bit), a component joins only the FixedUpdate and LateUpdate lists. An index of 0 or more
        // means it is already listed, so adding twice has no effect.
        if (c.m_SkippedHooks & (1u << h) || c.m_HookIndex[h] >= 0) continue;
        c.m_HookIndex[h] = static_cast<int>(m_Lists[h].items.size());
        m_Lists[h].items.push_back(&c);
    }
}

void FrameDispatcher::Drop(Component& c, Hook hook) {
    int h = static_cast<int>(hook);
    if (c.m_HookIndex[h] < 0) return;
    // Leaves a hole instead of erasing, since a pass may be walking this list and the other
    // components' stored indexes must stay right.
    m_Lists[h].items[c.m_HookIndex[h]] = nullptr;
    c.m_HookIndex[h] = -1;
    ++m_Lists[h].holes;
    if (m_Iterating == 0) Compact(hook);
}

void FrameDispatcher::Remove(Component& c) {
    for (int h = 0; h < Component::kFrameHookCount; ++h) Drop(c, static_cast<Hook>(h));
}

void FrameDispatcher::QueueStart(Component& c) { m_PendingStart.push_back(c.Token()); }

void FrameDispatcher::RunPendingStarts() {
    // A Start may enable further components; they start in the same pass.
    while (!m_PendingStart.empty()) {
        // The batch is taken out first, so a Start that queues more components appends to the
        // emptied member and not to the vector being walked.
        auto batch = std::move(m_PendingStart);
        m_PendingStart.clear();
        for (auto& token : batch)
            if (token->target) static_cast<Component*>(token->target)->RunStart();
    }
}

template <typename Fn>
void FrameDispatcher::Run(Hook hook, Fn&& fn) {
    List& list = m_Lists[static_cast<int>(hook)];
    // Counts nested passes, so holes are closed only when the outermost one ends. Items are read
    // by index because a component added by fn may make the vector reallocate.
    ++m_Iterating;
    // Components that join during the pass get their first call next time.
    const size_t count = list.items.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = list.items[i]) fn(*c);
    --m_Iterating;
    if (m_Iterating == 0)
        for (int h = 0; h < Component::kFrameHookCount; ++h)
            if (m_Lists[h].holes > 0) Compact(static_cast<Hook>(h));
}

// A component that does not override the hook runs the default body once, which drops it from the
// list and leaves a hole until the pass ends.
void FrameDispatcher::FixedUpdate() { Run(Hook::FixedUpdate, [](Component& c) { c.FixedUpdate(); }); }
void FrameDispatcher::Update() { Run(Hook::Update, [](Component& c) { c.Update(); }); }
void FrameDispatcher::LateUpdate() { Run(Hook::LateUpdate, [](Component& c) { c.LateUpdate(); }); }

void FrameDispatcher::Compact(Hook hook) {
    int h = static_cast<int>(hook);
    List& list = m_Lists[h];
    size_t out = 0;
    for (size_t i = 0; i < list.items.size(); ++i) {
        if (!list.items[i]) continue;
        // Order is kept and the stored index follows the move: [A, null, B] becomes [A, B], and
        // B's index goes from 2 to 1.
        list.items[i]->m_HookIndex[h] = static_cast<int>(out);
        list.items[out++] = list.items[i];
    }
    list.items.resize(out);
    list.holes = 0;
}

// ---- App ----

App::App(AppOptions options)
    : m_Options(std::move(options)), m_Log(m_Options.name), m_Random(m_Options.seed.value_or(Random::EntropySeed())) {
    m_Log.SetConsole(m_Options.consoleLog);
    m_Prefs = m_Options.dataDirectory
                  ? Preferences::OpenFile(*m_Options.dataDirectory / "preferences.db", m_Log)
                  : Preferences::InMemory(m_Log);
    m_Clock.SetFixedDeltaTime(m_Options.fixedDeltaTime);
    m_Scenes = std::make_unique<SceneManager>(*this);
}

App::~App() {
    // Components' last hooks may still use services, so scenes go first; then the services, the
    // last stage first.
    m_Scenes->UnloadAll();
    m_Scenes.reset();
    while (!m_Services.empty()) m_Services.pop_back();
    // As a device does when the game quits: whatever was set is kept.
    if (m_Prefs->HasUnsavedChanges()) m_Prefs->Save();
}

void App::AddService(std::type_index type, std::unique_ptr<AppService> service) {
    std::erase_if(m_Services, [&](const ServiceSlot& s) { return s.type == type; });
    const ServiceStage stage = service->Stage();
    // Inserting before the first later stage keeps equal stages in the order added: a second
    // Physics service put into Input, Physics, Audio lands at index 2.
    auto at = std::find_if(m_Services.begin(), m_Services.end(), [stage](const ServiceSlot& s) { return s.stage > stage; });
    m_Services.insert(at, ServiceSlot{type, std::move(service), stage});
}

// Hooks may add services: a message builds a scene whose components ask for them. One of a later
// stage runs in the same pass; one of an earlier stage starts with the next hook.
template <typename Fn>
void App::RunServiceHooks(Fn&& hook) {
    size_t next = 0;
    while (next < m_Services.size()) {
        // The pointer and stage are copied before the hook, which may add services and so move or
        // remove this slot.
        AppService* current = m_Services[next].service.get();
        const ServiceStage stage = m_Services[next].stage;
        hook(*current);
        next = ServiceAfter(next, current, stage);
    }
}

// Where a pass goes on after a service that was at that index before its hook ran.
size_t App::ServiceAfter(size_t index, const AppService* service, ServiceStage stage) const {
    if (index < m_Services.size() && m_Services[index].service.get() == service) return index + 1;
    // The hook changed the list. If it added an earlier service, one that was at index 1 is now at
    // 2 and the pass goes on at 3. If the service itself was replaced, the pass goes on at the
    // first later stage.
    for (size_t i = 0; i < m_Services.size(); ++i) {
        if (m_Services[i].service.get() == service) return i + 1;
        if (m_Services[i].stage > stage) return i;
    }
    return m_Services.size();
}

void App::Step(float deltaSeconds) {
    m_Clock.BeginFrame(deltaSeconds);
    RunServiceHooks([](AppService& s) { s.OnFrameBegin(); });
    m_Dispatcher.RunPendingStarts();

    // With a fixed step of 0.02 s, a first frame of 1/60 s runs no step; a second brings the
    // accumulator to about 0.033 and runs one, leaving about 0.013.
    while (m_Clock.NextFixedStep()) {
        m_Clock.SetInFixedStep(true);
        m_Dispatcher.FixedUpdate();
        RunServiceHooks([this](AppService& s) { s.OnPhysicsStep(m_Clock.FixedDeltaTime()); });
        m_Routines.AfterPhysicsStep();
        m_Clock.SetInFixedStep(false);
    }

    // Components enabled during the physics steps start here, ahead of this frame's Update; those
    // enabled from Update on wait for the next frame.
    m_Dispatcher.RunPendingStarts();
    m_Dispatcher.Update();
    m_Routines.AfterUpdate();
    RunServiceHooks([](AppService& s) { s.OnAfterUpdate(); });
    m_Dispatcher.LateUpdate();
    RunServiceHooks([](AppService& s) { s.OnFrameEnd(); });

    ProcessDestroys();
    if (m_Scenes->IsLoadPending()) {
        m_Scenes->ProcessPendingLoad();
        // Carries out destroys requested during the load, which would otherwise wait for the next
        // frame.
        ProcessDestroys();
    }
    m_Clock.EndFrame();
}

void App::Run(float seconds, float deltaSeconds) {
    if (deltaSeconds <= 0.f) return;
    // Rounds to the nearest frame count: 0.1 s in frames of 0.03 s gives 3.
    int frames = static_cast<int>(seconds / deltaSeconds + 0.5f);
    for (int i = 0; i < frames && !m_QuitRequested; ++i) Step(deltaSeconds);
}

SceneObject* App::Instantiate(std::string_view path, const Vector3& position, const Quaternion& rotation,
                              Transform* parent) {
    const ObjectTemplate* t = m_Templates.Load(path);
    if (!t) {
        m_Log.Error("No object template at '{}'.", path);
        return nullptr;
    }
    return Instantiate(*t, position, rotation, parent);
}

SceneObject* App::Instantiate(const ObjectTemplate& objectTemplate, const Vector3& position,
                              const Quaternion& rotation, Transform* parent) {
    Scene& scene = parent ? parent->GetObject().GetScene() : m_Scenes->ActiveScene();
    SceneObject& root = scene.CreateObject(objectTemplate.name, parent ? &parent->GetObject() : nullptr);
    // Held asleep while it is built, so every component wakes up with its siblings in place.
    root.m_Constructing = true;
    if (objectTemplate.build) objectTemplate.build(root);
    // Set after the build, so it replaces a root pose chosen by the builder, and before
    // activation, so components wake up at the final pose.
    root.GetTransform().SetPositionAndRotation(position, rotation);
    root.m_Constructing = false;
    if (root.ActiveInHierarchy()) root.PropagateActivation(true);
    return &root;
}

void App::Destroy(SceneObject& object, float delaySeconds) { ScheduleDestroy(object, delaySeconds); }
void App::Destroy(Component& component, float delaySeconds) { ScheduleDestroy(component, delaySeconds); }

void App::ScheduleDestroy(EngineObject& target, float delaySeconds) {
    // The delay counts scaled game time, so it does not run down while the time scale is 0.
    if (delaySeconds > 0.f) m_Delayed.push_back({target.Token(), m_Clock.Time() + delaySeconds});
    else MarkForDestroy(target.Token());
}

void App::MarkForDestroy(const std::shared_ptr<LifeToken>& token) {
    if (auto* o = dynamic_cast<SceneObject*>(token->target)) o->m_DestroyRequested = true;
    else if (auto* c = dynamic_cast<Component*>(token->target)) c->m_DestroyRequested = true;
    // One target may be queued twice; ProcessDestroys skips the second token, whose target is null
    // by then.
    m_PendingDestroys.push_back(token);
}

void App::ProcessDestroys() {
    double now = m_Clock.Time();
    for (auto it = m_Delayed.begin(); it != m_Delayed.end();) {
        if (it->time <= now) {
            if (it->token->target) MarkForDestroy(it->token);
            it = m_Delayed.erase(it);
        } else {
            ++it;
        }
    }
    // OnDestroy may destroy more; keep going until nothing is left.
    while (!m_PendingDestroys.empty()) {
        auto batch = std::move(m_PendingDestroys);
        m_PendingDestroys.clear();
        for (auto& token : batch)
            if (token->target) DestroyNow(*token->target);
    }
}

void App::DestroyNow(EngineObject& target) {
    if (auto* object = dynamic_cast<SceneObject*>(&target)) {
        object->Teardown();
        std::unique_ptr<SceneObject> owned = object->DetachFromOwner();
        owned.reset();
        return;
    }
    if (auto* component = dynamic_cast<Component*>(&target)) {
        SceneObject& owner = component->GetObject();
        // Takes the component out of the frame lists, which hold raw pointers, and stops its
        // routines before it is deleted. OnDestroy follows only if Awake ran.
        component->RunDisable();
        if (component->m_Awoken) component->OnDestroy();
        auto& list = owner.m_Components;
        // Searched after the hooks, since they may have changed the owner's list.
        auto it = std::find_if(list.begin(), list.end(), [component](auto& p) { return p.get() == component; });
        if (it != list.end()) {
            (*it)->Expire();
            list.erase(it);
        }
    }
}

} // namespace ew
