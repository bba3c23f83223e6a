/*
 * Keeps ownership, active state and component hooks in step across a tree of objects. Whether an
 * object is active is computed from its own flags, its ancestors and its scene, so code that
 * changes one of these compares the result before and after and calls PropagateActivation on a
 * difference. To move an object, DetachFromOwner hands out its owning pointer, which must be given
 * to a new parent or root list, or the object is destroyed.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace ew {

SceneObject::SceneObject(Scene& scene, std::string name)
    : m_Scene(&scene), m_Name(std::move(name)), m_Transform(*this) {}

SceneObject::~SceneObject() {
    // Children and components go with their object; handles to them are cleared first.
    for (auto& c : m_Components) c->Expire();
    Expire();
}

App& SceneObject::GetApp() const { return m_Scene->GetApp(); }

void SceneObject::SetLayer(int layer) { m_Layer = std::clamp(layer, 0, 31); }

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->m_Parent)
        if (!o->m_ActiveSelf || o->m_Constructing) return false;
    return !m_Scene->IsBuilding() && !m_TornDown;
}

void SceneObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    bool was = ActiveInHierarchy();
    m_ActiveSelf = active;
    bool now = ActiveInHierarchy();
    // Under an inactive parent both values are false: the flag is stored, no hook runs, and the
    // parent's later activation reads it.
    if (was != now) PropagateActivation(now);
}

void SceneObject::Attach(std::unique_ptr<Component> owned) {
    Component& c = *owned;
    c.m_Object = this;
    m_Components.push_back(std::move(owned));
    if (ActiveInHierarchy()) {
        c.RunAwake();
        // Waking runs component code that may disable the component, request its destruction or
        // deactivate the object, so all three are checked again before enabling.
        if (c.m_Enabled && !c.m_DestroyRequested && ActiveInHierarchy()) c.RunEnable();
    }
}

void SceneObject::PropagateActivation(bool active) {
    // Index loops: a hook may add components or children while we walk.
    for (size_t i = 0; i < m_Components.size(); ++i) {
        Component& c = *m_Components[i];
        if (ActiveInHierarchy() != active) return; // a hook changed the state again; it handled the rest
        if (active) {
            c.RunAwake();
            if (c.m_Enabled && !c.m_DestroyRequested && ActiveInHierarchy()) c.RunEnable();
        } else {
            c.RunDisable();
        }
    }
    for (size_t i = 0; i < m_Children.size(); ++i) {
        SceneObject& child = *m_Children[i];
        // A child switched off by its own flag was inactive before and stays so; its subtree gets
        // no hooks.
        if (child.m_ActiveSelf && !child.m_Constructing) child.PropagateActivation(active);
    }
}

void SceneObject::SetSceneRecursive(Scene& scene) {
    m_Scene = &scene;
    for (auto& child : m_Children) child->SetSceneRecursive(scene);
}

std::vector<std::unique_ptr<SceneObject>>& SceneObject::Siblings() {
    return m_Parent ? m_Parent->m_Children : m_Scene->m_Roots;
}

std::unique_ptr<SceneObject> SceneObject::DetachFromOwner() {
    auto& siblings = Siblings();
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    siblings.erase(it);
    m_Parent = nullptr;
    return self;
}

void SceneObject::AdoptChild(std::unique_ptr<SceneObject> child, int index) {
    SceneObject* c = child.get();
    c->m_Parent = this;
    // Runs before the insertion so that the whole subtree already names the new scene once it is
    // reachable from here.
    if (c->m_Scene != m_Scene) c->SetSceneRecursive(*m_Scene);
    index = std::clamp(index, 0, static_cast<int>(m_Children.size()));
    m_Children.insert(m_Children.begin() + index, std::move(child));
}

void SceneObject::Teardown() {
    if (m_TornDown) return;
    for (auto& child : m_Children) child->Teardown();
    for (size_t i = 0; i < m_Components.size(); ++i) m_Components[i]->RunDisable();
    // Set between the two passes: components are disabled while the object still counts as alive,
    // and one added by an OnDestroy hook is no longer woken.
    m_TornDown = true;
    for (size_t i = 0; i < m_Components.size(); ++i) {
        Component& c = *m_Components[i];
        if (c.m_Awoken) c.OnDestroy();
    }
}

} // namespace ew
