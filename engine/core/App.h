#pragma once
// One device: its clock, scenes, templates, routines, random source, log and services.
// Nothing here is process-wide, so tests run several Apps side by side in one process.
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/math/MathTypes.h"
#include "engine/prefs/Preferences.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace ew {

class Component;
class EngineObject;
class SceneObject;
class Transform;

// Where a device's services run their frame hooks: every hook walks the services in this order,
// whichever of them something asked for first. Services of one stage keep the order they were added in.
enum class ServiceStage : uint8_t {
    LocalServer, // a room service inside the process answers before the device's client reads
    Network,     // messages arrive before anything acts on them
    Input,
    Interface,   // reads the input
    Physics,
    Navigation,  // agents move before the animators run
    Animation,
    Audio,       // after everything that may play a sound this frame
    Game,        // the game's and the programs' own services: caches, watchers
};

// A device-wide service (physics, audio, room client...). Its hooks run in the order of its stage.
class AppService {
public:
    virtual ~AppService() = default;
    virtual ServiceStage Stage() const { return ServiceStage::Game; }
    virtual void OnFrameBegin() {}      // before any component hook; network messages arrive here
    virtual void OnPhysicsStep(float) {} // after the components' FixedUpdate of one physics step
    virtual void OnAfterUpdate() {}     // after Update and the routines, before LateUpdate
    virtual void OnFrameEnd() {}        // after LateUpdate, before destroys and scene loads
};

struct AppOptions {
    std::string name = "device";
    // Seed of the device's random source; none draws one from the system's entropy.
    std::optional<uint32_t> seed;
    float fixedDeltaTime = 0.02f;
    bool consoleLog = true;
    // Where the device keeps its files (the preferences store); none keeps everything in memory.
    std::optional<std::filesystem::path> dataDirectory;
};

// Components that receive per-frame and per-step hooks, in the order they started. Each hook has
// its own list, and a component leaves a list the first time it turns out not to override that hook.
class FrameDispatcher {
public:
    using Hook = Component::FrameHook;

    void Add(Component& c);
    void Remove(Component& c);
    void Drop(Component& c, Hook hook);
    void QueueStart(Component& c);
    void RunPendingStarts();
    void FixedUpdate();
    void Update();
    void LateUpdate();
    // Components in the update list.
    size_t LiveCount() const { return m_Lists[static_cast<int>(Hook::Update)].Count(); }

private:
    struct List {
        std::vector<Component*> items;
        size_t holes = 0;
        size_t Count() const { return items.size() - holes; }
    };
    template <typename Fn> void Run(Hook hook, Fn&& fn);
    void Compact(Hook hook);

    List m_Lists[Component::kFrameHookCount];
    std::vector<std::shared_ptr<LifeToken>> m_PendingStart; // tokens: a component may die before its start
    int m_Iterating = 0;
};

class App {
public:
    explicit App(AppOptions options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const std::string& Name() const { return m_Options.name; }
    Clock& Time() { return m_Clock; }
    const Clock& Time() const { return m_Clock; }
    Log& GetLog() { return m_Log; }
    Random& GetRandom() { return m_Random; }
    Preferences& Prefs() { return *m_Prefs; }
    SceneManager& Scenes() { return *m_Scenes; }
    ObjectTemplates& Templates() { return m_Templates; }
    RoutineScheduler& Routines() { return m_Routines; }
    FrameDispatcher& Dispatcher() { return m_Dispatcher; }
    // Counts moves of any transform of this device, so caches of world poses (physics) know
    // when to look again without walking every object.
    uint64_t TransformVersion() const { return m_TransformVersion; }
    void NoteTransformMoved() { ++m_TransformVersion; }

    // Runs one frame of the given length in seconds.
    void Step(float deltaSeconds);
    // Runs frames of a fixed length for the given time.
    void Run(float seconds, float deltaSeconds = 1.f / 60.f);
    void Quit() { m_QuitRequested = true; }
    bool QuitRequested() const { return m_QuitRequested; }

    // Instantiates a template at a world pose under an optional parent. An unknown path is logged
    // and gives none.
    SceneObject* Instantiate(std::string_view path, const Vector3& position, const Quaternion& rotation,
                             Transform* parent = nullptr);
    SceneObject* Instantiate(const ObjectTemplate& objectTemplate, const Vector3& position,
                             const Quaternion& rotation, Transform* parent = nullptr);

    // Destruction happens at the end of the frame (or the first frame end after the delay).
    void Destroy(SceneObject& object, float delaySeconds = 0.f);
    void Destroy(Component& component, float delaySeconds = 0.f);

    template <typename T>
    T* Service() const {
        for (auto& slot : m_Services)
            if (slot.type == typeid(T)) return static_cast<T*>(slot.service.get());
        return nullptr;
    }
    // Adds (or replaces) the service of type T.
    template <typename T>
    T& SetService(std::unique_ptr<T> service) {
        T& ref = *service;
        AddService(typeid(T), std::move(service));
        return ref;
    }

private:
    struct ServiceSlot {
        std::type_index type;
        std::unique_ptr<AppService> service;
        ServiceStage stage;
    };
    void AddService(std::type_index type, std::unique_ptr<AppService> service);
    template <typename Fn> void RunServiceHooks(Fn&& hook);
    size_t ServiceAfter(size_t index, const AppService* service, ServiceStage stage) const;

    void ScheduleDestroy(EngineObject& target, float delaySeconds);
    void MarkForDestroy(const std::shared_ptr<LifeToken>& token);
    void ProcessDestroys();
    void DestroyNow(EngineObject& target);

    AppOptions m_Options;
    Log m_Log;
    Random m_Random;
    std::unique_ptr<Preferences> m_Prefs;
    Clock m_Clock;
    RoutineScheduler m_Routines{m_Clock};
    FrameDispatcher m_Dispatcher;
    ObjectTemplates m_Templates;
    std::vector<ServiceSlot> m_Services; // in the order of their stages
    std::unique_ptr<SceneManager> m_Scenes;

    struct PendingDestroy { std::shared_ptr<LifeToken> token; double time; };
    std::vector<PendingDestroy> m_Delayed;
    std::vector<std::shared_ptr<LifeToken>> m_PendingDestroys;
    bool m_QuitRequested = false;
    uint64_t m_TransformVersion = 0;
};

} // namespace ew
