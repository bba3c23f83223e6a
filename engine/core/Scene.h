#pragma once
// A scene: the root objects of one loaded level. The app keeps the active scene and a second,
// never-unloaded scene for objects marked to survive scene changes.
#include "engine/core/SceneObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

class App;

class Scene {
public:
    Scene(App& app, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    App& GetApp() const { return m_App; }
    const std::string& Name() const { return m_Name; }
    int BuildIndex() const { return m_BuildIndex; }
    // True while its builder runs: objects made then wake up together once it is done.
    bool IsBuilding() const { return m_Building; }
    // True while the scene takes its objects down (unloading, or the app closing): their destroy
    // hooks see a world that is going away as a whole.
    bool IsTearingDown() const { return m_TearingDown; }

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return m_Roots; }

    // The first object with that name, active ones only, depth-first over the roots.
    SceneObject* FindObject(std::string_view name) const;
    template <typename T>
    T* FindFirstComponent(bool includeInactive = false) const {
        for (auto& root : m_Roots)
            if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& root : m_Roots) {
            auto part = root->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

private:
    friend class SceneObject;
    friend class Transform;
    friend class App;
    friend class SceneManager;

    void BeginBuild() { m_Building = true; }
    void EndBuild();
    void TeardownAll();

    App& m_App;
    std::string m_Name;
    int m_BuildIndex;
    bool m_Building = false;
    bool m_TearingDown = false;
    std::vector<std::unique_ptr<SceneObject>> m_Roots;
};

} // namespace ew
