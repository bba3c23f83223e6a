#pragma once
// A behaviour attached to a scene object. The engine calls its hooks in this order:
// Awake (created, once the object is active), OnEnable, Start (before its first update),
// FixedUpdate (per physics step), Update (per frame), LateUpdate (per frame), OnDisable, OnDestroy.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <vector>

namespace ew {

class App;
class Clock;
class Log;
class Scene;
class SceneObject;
class Transform;

class Component : public EngineObject {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& GetObject() const { return *m_Object; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    App& GetApp() const;
    const Clock& Time() const;
    Log& GetLog() const;

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy: the component receives its hooks.
    bool IsActiveAndEnabled() const { return m_Live; }
    bool IsDestroyRequested() const { return m_DestroyRequested; }

    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults tell the frame loop not to call them again, so only components that override a
    // per-frame hook cost anything per frame. Overrides need not call them.
    virtual void FixedUpdate() { SkipFrameHook(FrameHook::FixedUpdate); }
    virtual void Update() { SkipFrameHook(FrameHook::Update); }
    virtual void LateUpdate() { SkipFrameHook(FrameHook::LateUpdate); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class App;
    friend class FrameDispatcher;

    enum class FrameHook { FixedUpdate = 0, Update = 1, LateUpdate = 2 };
    static constexpr int kFrameHookCount = 3;
    void SkipFrameHook(FrameHook hook);

    void RunAwake();
    void RunEnable();
    void RunDisable();
    void RunStart();

    SceneObject* m_Object = nullptr;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Live = false;
    bool m_Started = false;
    bool m_StartQueued = false;
    bool m_DestroyRequested = false;
    int m_HookIndex[kFrameHookCount] = {-1, -1, -1}; // place in each of the frame loop's lists
    unsigned m_SkippedHooks = 0;        // hooks left at their default
};

} // namespace ew
