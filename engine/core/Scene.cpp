/*
 * Grows, searches and takes down one tree of owned objects. A new object becomes a root or its
 * parent's last child. While the building flag is set nothing counts as active, so EndBuild clears
 * it before waking the roots.
 */
#include "engine/core/Scene.h"

#include "engine/core/App.h"

namespace ew {

Scene::Scene(App& app, std::string name, int buildIndex)
    : m_App(app), m_Name(std::move(name)), m_BuildIndex(buildIndex) {}

Scene::~Scene() { TeardownAll(); }

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name)));
    SceneObject& ref = *object;
    if (parent) parent->AdoptChild(std::move(object), static_cast<int>(parent->Children().size()));
    else m_Roots.push_back(std::move(object));
    return ref;
}

SceneObject* Scene::FindObject(std::string_view name) const {
    // An inactive root is skipped with its whole subtree, since nothing below it can be active.
    for (auto& root : m_Roots) {
        if (!root->ActiveInHierarchy()) continue;
        if (root->Name() == name) return root.get();
        if (Transform* t = root->GetTransform().Find(name); t && t->GetObject().ActiveInHierarchy())
            return &t->GetObject();
    }
    return nullptr;
}

void Scene::EndBuild() {
    m_Building = false;
    // Walks by index because a hook may create another root, and the growing vector would
    // invalidate iterators.
    for (size_t i = 0; i < m_Roots.size(); ++i)
        if (m_Roots[i]->ActiveInHierarchy()) m_Roots[i]->PropagateActivation(true);
}

void Scene::TeardownAll() {
    // Hooks first, while every object still exists; then the memory.
    m_TearingDown = true;
    for (size_t i = 0; i < m_Roots.size(); ++i) m_Roots[i]->Teardown();
    m_Roots.clear();
    m_TearingDown = false;
}

} // namespace ew
