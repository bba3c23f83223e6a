#include "engine/core/App.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace ew {

// ---- FrameDispatcher ----

void FrameDispatcher::Add(Component& c) {
    c.m_LiveIndex = static_cast<int>(m_Live.size());
    m_Live.push_back(&c);
}

void FrameDispatcher::Remove(Component& c) {
    if (c.m_LiveIndex < 0) return;
    m_Live[c.m_LiveIndex] = nullptr;
    c.m_LiveIndex = -1;
    ++m_Holes;
    if (m_Iterating == 0) Compact();
}

void FrameDispatcher::QueueStart(Component& c) { m_PendingStart.push_back(c.Token()); }

void FrameDispatcher::RunPendingStarts() {
    // A Start may enable further components; they start in the same pass.
    while (!m_PendingStart.empty()) {
        auto batch = std::move(m_PendingStart);
        m_PendingStart.clear();
        for (auto& token : batch)
            if (token->target) static_cast<Component*>(token->target)->RunStart();
    }
}

template <typename Fn>
void FrameDispatcher::ForEachLive(Fn&& fn) {
    ++m_Iterating;
    // Components enabled during the pass get their first call next frame.
    const size_t count = m_Live.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = m_Live[i]) fn(*c);
    --m_Iterating;
    if (m_Iterating == 0 && m_Holes > 0) Compact();
}

void FrameDispatcher::FixedUpdate() { ForEachLive([](Component& c) { c.FixedUpdate(); }); }
void FrameDispatcher::Update() { ForEachLive([](Component& c) { c.Update(); }); }
void FrameDispatcher::LateUpdate() { ForEachLive([](Component& c) { c.LateUpdate(); }); }

void FrameDispatcher::Compact() {
    size_t out = 0;
    for (size_t i = 0; i < m_Live.size(); ++i) {
        if (!m_Live[i]) continue;
        m_Live[i]->m_LiveIndex = static_cast<int>(out);
        m_Live[out++] = m_Live[i];
    }
    m_Live.resize(out);
    m_Holes = 0;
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
    // Components' last hooks may still use services, so scenes go first.
    m_Scenes->UnloadAll();
    m_Scenes.reset();
    while (!m_Services.empty()) m_Services.pop_back();
    // As a device does when the game quits: whatever was set is kept.
    if (m_Prefs->HasUnsavedChanges()) m_Prefs->Save();
}

void App::Step(float deltaSeconds) {
    m_Clock.BeginFrame(deltaSeconds);
    for (size_t i = 0; i < m_Services.size(); ++i) m_Services[i].second->OnFrameBegin();
    m_Dispatcher.RunPendingStarts();

    while (m_Clock.NextFixedStep()) {
        m_Clock.SetInFixedStep(true);
        m_Dispatcher.FixedUpdate();
        for (size_t i = 0; i < m_Services.size(); ++i) m_Services[i].second->OnPhysicsStep(m_Clock.FixedDeltaTime());
        m_Routines.AfterPhysicsStep();
        m_Clock.SetInFixedStep(false);
    }

    m_Dispatcher.RunPendingStarts();
    m_Dispatcher.Update();
    m_Routines.AfterUpdate();
    for (size_t i = 0; i < m_Services.size(); ++i) m_Services[i].second->OnAfterUpdate();
    m_Dispatcher.LateUpdate();
    for (size_t i = 0; i < m_Services.size(); ++i) m_Services[i].second->OnFrameEnd();

    ProcessDestroys();
    if (m_Scenes->IsLoadPending()) {
        m_Scenes->ProcessPendingLoad();
        ProcessDestroys();
    }
    m_Clock.EndFrame();
}

void App::Run(float seconds, float deltaSeconds) {
    if (deltaSeconds <= 0.f) return;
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
    root.GetTransform().SetPositionAndRotation(position, rotation);
    root.m_Constructing = false;
    if (root.ActiveInHierarchy()) root.PropagateActivation(true);
    return &root;
}

void App::Destroy(SceneObject& object, float delaySeconds) {
    if (delaySeconds > 0.f) {
        m_Delayed.push_back({object.Token(), m_Clock.Time() + delaySeconds});
        return;
    }
    object.m_DestroyRequested = true;
    m_PendingDestroys.push_back(object.Token());
}

void App::Destroy(Component& component, float delaySeconds) {
    if (delaySeconds > 0.f) {
        m_Delayed.push_back({component.Token(), m_Clock.Time() + delaySeconds});
        return;
    }
    component.m_DestroyRequested = true;
    m_PendingDestroys.push_back(component.Token());
}

void App::ProcessDestroys() {
    double now = m_Clock.Time();
    for (auto it = m_Delayed.begin(); it != m_Delayed.end();) {
        if (it->time <= now) {
            if (auto* target = it->token->target) {
                if (auto* o = dynamic_cast<SceneObject*>(target)) o->m_DestroyRequested = true;
                else if (auto* c = dynamic_cast<Component*>(target)) c->m_DestroyRequested = true;
                m_PendingDestroys.push_back(it->token);
            }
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
        component->RunDisable();
        if (component->m_Awoken) component->OnDestroy();
        auto& list = owner.m_Components;
        auto it = std::find_if(list.begin(), list.end(), [component](auto& p) { return p.get() == component; });
        if (it != list.end()) {
            (*it)->Expire();
            list.erase(it);
        }
    }
}

} // namespace ew
