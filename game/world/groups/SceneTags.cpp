/*
 * Walks the scene depth first from its roots, listing a parent before its children.
 */
#include "game/world/groups/SceneTags.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace ew::game {
namespace {

void Collect(SceneObject& object, std::string_view tag, std::vector<SceneObject*>& out) {
    // Returning here skips the whole subtree, so a tagged child under an inactive or doomed parent
    // is not found.
    if (!object.ActiveInHierarchy() || object.IsDestroyRequested()) return;
    if (object.CompareTag(tag)) out.push_back(&object);
    for (const auto& child : object.Children()) Collect(*child, tag, out);
}

} // namespace

std::vector<SceneObject*> FindObjectsWithTag(const Scene& scene, std::string_view tag) {
    std::vector<SceneObject*> out;
    for (const auto& root : scene.Roots()) Collect(*root, tag, out);
    return out;
}

} // namespace ew::game
