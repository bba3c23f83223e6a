/*
 * Stores the object tree and answers typed component lookups over it. Parents own children and
 * objects own components through unique pointers, while the links upward are plain pointers that
 * attaching and detaching keep current. AddComponent passes through Attach, which may run hooks at
 * once; the lookups walk the same lists and by default leave out inactive objects. Changes to the
 * tree are private and reached through the friend classes, because they must keep owner, parent
 * and scene in agreement.
 */
#pragma once
// A scene object: name, tag, layer, active flag, its transform, its components and its children,
// all owned by it. Objects are made by Scene::CreateObject or by instantiating a template.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ew {

class SceneObject final : public EngineObject {
public:
    ~SceneObject() override;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    // 0..31; other values are clamped into range.
    int Layer() const { return m_Layer; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return m_ActiveSelf; }
    // Walks up to the root on each call, so the cost grows with depth. It is false while the scene
    // is being built and after teardown.
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyRequested() const { return m_DestroyRequested; }

    Transform& GetTransform() { return m_Transform; }
    const Transform& GetTransform() const { return m_Transform; }
    Scene& GetScene() const { return *m_Scene; }
    App& GetApp() const;
    SceneObject* Parent() const { return m_Parent; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return m_Children; }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    // On an active object the wake and enable hooks run before this returns, so values the hooks
    // need must be passed to the constructor, not set on the returned reference.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& component = *owned;
        Attach(std::move(owned));
        return component;
    }

    // Matches by dynamic_cast, so T may be a base class or interface; with several matches the one
    // added first wins. Returns null when none fits.
    template <typename T>
    T* GetComponent() const {
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then each ancestor up to the root.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->m_Parent) {
            // Skips this object but keeps climbing: a switched-off child can still find a
            // component on its active parent.
            if (!includeInactive && !o->ActiveInHierarchy()) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    // This object first, then its descendants depth-first in sibling order.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // An inactive object ends the search for its whole branch, since its descendants are
        // inactive too.
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : m_Children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }

private:
    friend class Scene;
    friend class Transform;
    friend class App;
    friend class Component;
    friend class SceneManager;

    SceneObject(Scene& scene, std::string name);
    void Attach(std::unique_ptr<Component> component);
    // Brings hooks in line with a change of ActiveInHierarchy.
    void PropagateActivation(bool active);
    void SetSceneRecursive(Scene& scene);
    // Takes this object out of its owner's list and clears its parent. The caller then holds the
    // sole ownership; m_Scene still names the old scene.
    std::unique_ptr<SceneObject> DetachFromOwner();
    void AdoptChild(std::unique_ptr<SceneObject> child, int index);
    // The list that owns this object: the parent's children, or the scene's roots when there is no
    // parent.
    std::vector<std::unique_ptr<SceneObject>>& Siblings();
    // Disables and destroys every component below and on this object; the objects stay allocated.
    void Teardown();

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        // One vector is shared by the whole recursion, so results come out parent first and then
        // by sibling order, without merging a list per level.
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& child : m_Children) child->CollectInChildren(out, includeInactive);
    }

    // Not owned. It must match the scene of the root above, because a root finds its owning list
    // through it.
    Scene* m_Scene;
    SceneObject* m_Parent = nullptr;
    std::string m_Name;
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    // While set, this object and everything below it count as inactive, and activation passing
    // down from a parent skips it.
    bool m_Constructing = false;
    bool m_DestroyRequested = false;
    // Makes Teardown run once per object and keeps the object inactive from then on.
    bool m_TornDown = false;
    Transform m_Transform;
    // Members are destroyed in reverse order: children first, then components, then the transform,
    // so a component's destructor can still reach its object's transform.
    std::vector<std::unique_ptr<Component>> m_Components;
    std::vector<std::unique_ptr<SceneObject>> m_Children;
};

// Defined here because the bodies need the complete SceneObject. Attach sets m_Object after the
// component's constructor has run, so these lookups need an attached component.
template <typename T> T* Component::GetComponent() const { return m_Object->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInParent(bool includeInactive) const {
    return m_Object->GetComponentInParent<T>(includeInactive);
}
template <typename T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_Object->GetComponentInChildren<T>(includeInactive);
}
template <typename T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_Object->GetComponentsInChildren<T>(includeInactive);
}

} // namespace ew
