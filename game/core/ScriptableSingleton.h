#pragma once
// Data assets reached from anywhere on the device (the surface table and the like). There is no
// asset store on disk: content registers its assets on the device, and the accessor keeps the
// first asset of a type the first time it is asked for.
#include "engine/core/App.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace ew::game {

// The device's registered data assets, by type, in registration order.
class ScriptableAssets final : public AppService {
public:
    static ScriptableAssets& Of(App& app) {
        if (auto* assets = app.Service<ScriptableAssets>()) return *assets;
        return app.SetService(std::make_unique<ScriptableAssets>());
    }

    template <typename T> void Add(std::shared_ptr<T> asset) {
        if (asset) m_Assets[typeid(T)].push_back(std::static_pointer_cast<void>(std::move(asset)));
    }
    template <typename T> std::vector<std::shared_ptr<T>> All() const {
        std::vector<std::shared_ptr<T>> out;
        if (auto it = m_Assets.find(typeid(T)); it != m_Assets.end())
            for (const auto& asset : it->second) out.push_back(std::static_pointer_cast<T>(asset));
        return out;
    }

    // The asset kept by the accessor for a type.
    std::shared_ptr<void>& Kept(std::type_index type) { return m_Kept[type]; }

private:
    std::unordered_map<std::type_index, std::vector<std::shared_ptr<void>>> m_Assets;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_Kept;
};

// The type's own name without its namespaces, for log lines.
template <typename T> std::string AssetTypeName() {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(T).name();
    std::free(demangled);
    // Strip the namespaces in front of the type (not those inside template arguments).
    const std::size_t open = name.find('<');
    const std::size_t cut = name.rfind("::", open == std::string::npos ? std::string::npos : open);
    return cut == std::string::npos ? name : name.substr(cut + 2);
}

template <typename T>
struct ScriptableSingleton {
    // The first registered asset of type T, kept from the first access that finds one. Without
    // any, logs an error and gives none (and looks again next time).
    static std::shared_ptr<T> Instance(App& app) {
        ScriptableAssets& assets = ScriptableAssets::Of(app);
        std::shared_ptr<void>& kept = assets.Kept(typeid(T));
        if (kept) return std::static_pointer_cast<T>(kept);
        std::vector<std::shared_ptr<T>> all = assets.template All<T>();
        if (all.empty()) {
            app.GetLog().Error("[ScriptableSingleton] - No object of type '{0}' was found in the project!",
                               AssetTypeName<T>());
            return nullptr;
        }
        kept = all.front();
        return all.front();
    }
};

} // namespace ew::game
