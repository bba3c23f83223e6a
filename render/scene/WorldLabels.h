#pragma once
// Interface panels that stand in the 3D world (the name labels over other players): their draw
// items come in their canvas's own units and are placed here on the screen through the camera, so
// the interface pass draws them like any other item, under the screen's own interface.
#include "engine/math/MathTypes.h"
#include "engine/ui/UiService.h"

#include <vector>

namespace ew::render {

// Moves every world-space item's corners to screen pixels (origin bottom-left) through the
// camera's view-projection, drops the items not wholly in front of the camera, and puts the rest
// first in the list, keeping their order. Without a camera, every world-space item is dropped.
void PlaceWorldItems(std::vector<DrawItem>& items, bool hasCamera, const Matrix4& viewProjection, Vector2Int pixels);

} // namespace ew::render
