#pragma once
// Puts one fresh cannibal (made on this device only) at each of its spawn points, under its
// container, when the scene starts and whenever the O key is pressed; the ones before go.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>
#include <vector>

namespace ew {
class SceneObject;
}

namespace ew::game {

class CannibalResetter : public Component {
public:
    // ---- authored in the scene
    std::string m_CannibalPrefab; // template path
    std::vector<Ref<SceneObject>> m_SpawnPoints;
    Ref<SceneObject> m_Container;

    void ResetCannibals();

protected:
    void Start() override;
    void Update() override;
};

} // namespace ew::game
