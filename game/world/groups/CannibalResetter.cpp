/*
 * Clears the container and refills it from the spawn points, at start and on a key press, using
 * local creation and destruction.
 */
#include "game/world/groups/CannibalResetter.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

namespace ew::game {

void CannibalResetter::Start() { ResetCannibals(); }

void CannibalResetter::Update() {
    if (GetInput(GetApp()).GetKeyDown(Key::O)) ResetCannibals();
}

void CannibalResetter::ResetCannibals() {
    SceneObject* container = m_Container.Get();
    if (!container) {
        GetLog().Error("[CannibalResetter] - '{}' has no container for its cannibals", GetObject().Name());
        return;
    }
    // Takes all children whatever they are, so the container should hold nothing else. Walking the
    // live list relies on Destroy not removing a child during the loop.
    for (const auto& child : container->Children()) GetApp().Destroy(*child);
    for (const Ref<SceneObject>& point : m_SpawnPoints) {
        const SceneObject* at = point.Get();
        // A spawn point that is gone is passed over and the others still get theirs.
        if (!at) continue;
        GetApp().Instantiate(m_CannibalPrefab, at->GetTransform().Position(), at->GetTransform().Rotation(),
                             &container->GetTransform());
    }
}

} // namespace ew::game
