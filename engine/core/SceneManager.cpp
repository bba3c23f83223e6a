/*
 * Owns two scenes: an active one that each load replaces and a persistent one that loads leave
 * alone. A load request is just an index held until ProcessPendingLoad, which hands it to Replace;
 * LoadSceneNow goes there directly. Replace tears down, builds, wakes and then notifies, in that
 * order.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace ew {

SceneManager::SceneManager(App& app)
    : m_App(app),
      m_Active(std::make_unique<Scene>(app, "Empty", -1)),
      m_Persistent(std::make_unique<Scene>(app, "SurvivesSceneChanges", -1)) {}

SceneManager::~SceneManager() { UnloadAll(); }

void SceneManager::Register(int buildIndex, std::string name, SceneBuilder builder) {
    m_Builders[buildIndex] = Entry{std::move(name), std::move(builder)};
}

bool SceneManager::LoadScene(int buildIndex) {
    if (!IsRegistered(buildIndex)) {
        m_App.GetLog().Error("Scene with build index {} is not registered.", buildIndex);
        return false;
    }
    // A second request before the load is processed overwrites the first: asking for 2 and then 3
    // loads 3 alone.
    m_PendingLoad = buildIndex;
    return true;
}

bool SceneManager::LoadSceneNow(int buildIndex) {
    if (!IsRegistered(buildIndex)) {
        m_App.GetLog().Error("Scene with build index {} is not registered.", buildIndex);
        return false;
    }
    // Drops a waiting request, which would otherwise replace this scene at the next
    // ProcessPendingLoad.
    m_PendingLoad = -1;
    Replace(buildIndex);
    return true;
}

const std::string& SceneManager::ActiveSceneName() const { return m_Active->Name(); }
int SceneManager::ActiveSceneIndex() const { return m_Active->BuildIndex(); }

void SceneManager::MarkSurvivesSceneChanges(SceneObject& object) {
    Transform& root = object.GetTransform().Root();
    SceneObject& rootObject = root.GetObject();
    if (&rootObject.GetScene() == m_Persistent.get()) return;
    std::unique_ptr<SceneObject> owned = rootObject.DetachFromOwner();
    // Detaching has to come first: a root is looked up in the root list of its current scene, so
    // switching scenes earlier would search the wrong list.
    owned->SetSceneRecursive(*m_Persistent);
    m_Persistent->m_Roots.push_back(std::move(owned));
}

int SceneManager::AddSceneLoadedListener(SceneLoadedListener listener) {
    int id = m_NextListenerId++;
    m_Listeners.emplace_back(id, std::move(listener));
    return id;
}

void SceneManager::RemoveSceneLoadedListener(int id) {
    std::erase_if(m_Listeners, [id](auto& l) { return l.first == id; });
}

void SceneManager::ProcessPendingLoad() {
    if (m_PendingLoad < 0) return;
    int index = m_PendingLoad;
    // Cleared before the load, so a LoadScene call from a builder, hook or listener stays pending
    // for the next round.
    m_PendingLoad = -1;
    Replace(index);
}

void SceneManager::Replace(int buildIndex) {
    const Entry& entry = m_Builders.at(buildIndex);
    // The old scene goes entirely before the new one is built, as on a device with one level loaded.
    m_Active->TeardownAll();
    m_Active = std::make_unique<Scene>(m_App, entry.name, buildIndex);
    m_Active->BeginBuild();
    entry.builder(*m_Active);
    m_Active->EndBuild();
    // Listeners may add or remove listeners.
    auto listeners = m_Listeners;
    for (auto& [id, listener] : listeners) {
        // The copy may still hold a listener that an earlier one removed: if 1 removes 2, then 2
        // is not called.
        bool stillThere = std::any_of(m_Listeners.begin(), m_Listeners.end(), [id = id](auto& l) { return l.first == id; });
        if (stillThere) listener(*m_Active);
    }
}

void SceneManager::UnloadAll() {
    if (m_Active) m_Active->TeardownAll();
    if (m_Persistent) m_Persistent->TeardownAll();
}

} // namespace ew
