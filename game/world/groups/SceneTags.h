#pragma once
// The scene's active objects that carry a tag, in scene order.
#include <string_view>
#include <vector>

namespace ew {
class Scene;
class SceneObject;
} // namespace ew

namespace ew::game {

std::vector<SceneObject*> FindObjectsWithTag(const Scene& scene, std::string_view tag);

} // namespace ew::game
