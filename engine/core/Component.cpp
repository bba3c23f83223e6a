#include "engine/core/Component.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace ew {

Transform& Component::GetTransform() const { return m_Object->GetTransform(); }
Scene& Component::GetScene() const { return m_Object->GetScene(); }
App& Component::GetApp() const { return m_Object->GetApp(); }
const Clock& Component::Time() const { return GetApp().Time(); }
Log& Component::GetLog() const { return GetApp().GetLog(); }

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    if (!m_Awoken) return; // it honours the flag when it wakes up
    if (!m_Object->ActiveInHierarchy()) return;
    if (enabled) RunEnable();
    else RunDisable();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // A component that does not receive hooks cannot run routines, as they would never be stopped.
    if (!m_Live) {
        GetLog().Warning("[Routine] - '{}' is not active, the routine was not started.", m_Object->Name());
        return {};
    }
    return GetApp().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { GetApp().Routines().Stop(handle); }
void Component::StopAllRoutines() { GetApp().Routines().StopAll(this); }

void Component::SkipFrameHook(FrameHook hook) {
    m_SkippedHooks |= 1u << static_cast<int>(hook);
    GetApp().Dispatcher().Drop(*this, hook);
}

void Component::RunAwake() {
    if (m_Awoken) return;
    m_Awoken = true;
    Awake();
}

void Component::RunEnable() {
    if (m_Live) return;
    m_Live = true;
    auto& dispatcher = GetApp().Dispatcher();
    // Frame hooks begin after Start, so a component enabled mid-frame gets no LateUpdate before it.
    if (m_Started) dispatcher.Add(*this);
    else if (!m_StartQueued) {
        m_StartQueued = true;
        dispatcher.QueueStart(*this);
    }
    OnEnable();
}

void Component::RunDisable() {
    if (!m_Live) return;
    m_Live = false;
    GetApp().Dispatcher().Remove(*this);
    GetApp().Routines().StopAll(this);
    OnDisable();
}

void Component::RunStart() {
    m_StartQueued = false;
    if (m_Started || !m_Live) return;
    m_Started = true;
    GetApp().Dispatcher().Add(*this);
    Start();
}

} // namespace ew
