#pragma once
// Scenes are builders registered by build index. Loading replaces the active scene at the end of
// the frame in which it was asked for, then tells the listeners.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ew {

class App;
class Scene;
class SceneObject;

using SceneBuilder = std::function<void(Scene&)>;
using SceneLoadedListener = std::function<void(Scene&)>;

class SceneManager {
public:
    explicit SceneManager(App& app);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void Register(int buildIndex, std::string name, SceneBuilder builder);
    bool IsRegistered(int buildIndex) const { return m_Builders.count(buildIndex) > 0; }
    int SceneCount() const { return static_cast<int>(m_Builders.size()); }

    // Asks for a load at the end of this frame; an unknown index is logged and ignored.
    bool LoadScene(int buildIndex);
    // Loads at once; for start-up and tests, outside a frame.
    bool LoadSceneNow(int buildIndex);
    bool IsLoadPending() const { return m_PendingLoad >= 0; }

    Scene& ActiveScene() const { return *m_Active; }
    const std::string& ActiveSceneName() const;
    int ActiveSceneIndex() const;
    // Holds the objects marked to survive scene changes.
    Scene& PersistentScene() const { return *m_Persistent; }
    // Moves a root object (or the root of the given object) into the persistent scene.
    void MarkSurvivesSceneChanges(SceneObject& object);

    int AddSceneLoadedListener(SceneLoadedListener listener);
    void RemoveSceneLoadedListener(int id);

    // Called by the app's frame loop.
    void ProcessPendingLoad();
    // Tears down every scene; the app calls this before it destroys its services.
    void UnloadAll();

private:
    struct Entry { std::string name; SceneBuilder builder; };
    void Replace(int buildIndex);

    App& m_App;
    std::map<int, Entry> m_Builders;
    std::unique_ptr<Scene> m_Active;
    std::unique_ptr<Scene> m_Persistent;
    int m_PendingLoad = -1;
    std::vector<std::pair<int, SceneLoadedListener>> m_Listeners;
    int m_NextListenerId = 1;
};

} // namespace ew
