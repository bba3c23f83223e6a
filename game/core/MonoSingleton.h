#pragma once
// Scene-wide components reached from anywhere on the device. The first one found is kept until it
// dies; then the next access looks again. Nothing is ever created here.
#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace ew::game {

// The device's found instances, by type.
class SingletonCache final : public AppService {
public:
    static SingletonCache& Of(App& app) {
        if (auto* cache = app.Service<SingletonCache>()) return *cache;
        return app.SetService(std::make_unique<SingletonCache>());
    }
    Ref<Component>& Slot(std::type_index type) { return m_Found[type]; }

private:
    std::unordered_map<std::type_index, Ref<Component>> m_Found;
};

template <typename T>
struct MonoSingleton {
    // The active scene's first active T (else the surviving scene's), or none.
    static T* Instance(App& app) {
        Ref<Component>& slot = SingletonCache::Of(app).Slot(typeid(T));
        if (auto* kept = dynamic_cast<T*>(slot.Get())) return kept;
        T* found = app.Scenes().ActiveScene().template FindFirstComponent<T>();
        if (!found) found = app.Scenes().PersistentScene().template FindFirstComponent<T>();
        slot = Ref<Component>(found);
        return found;
    }
};

} // namespace ew::game
