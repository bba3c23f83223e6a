#pragma once
// The map screen: the island as one picture, with an arrow where the local player stands and
// looks and a home icon on each of the player's own sleeping bags. It is a snapshot taken when
// the map is shown; the icons go again when it is hidden.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"
#include "engine/math/MathTypes.h"

#include <vector>

namespace ew {
class RectNode;
}

namespace ew::game {

class MapManager : public Component {
public:
    // World units per interface unit of the map; the map's anchor stands for the world origin.
    static constexpr float kWorldUnitsPerMapUnit = 3.413f;

    Ref<RectNode> mapParent;
    Ref<RectNode> arrow;
    ObjectTemplate home;          // one home icon
    Ref<SceneObject> player;      // set by the game controller at each spawn
    std::vector<Ref<RectNode>> homeIcons; // none while the map is closed

    void SetPlayer(SceneObject* t) { player = Ref<SceneObject>(t); }

    static Vector2 MapPosition(const Vector3& world);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ClearHomeIcons();
};

} // namespace ew::game
