#include "render/scene/WorldLabels.h"

#include <algorithm>
#include <limits>

namespace ew::render {
namespace {

// Corners in front of the camera's near plane, on the screen; false when one is behind it.
bool ToScreen(DrawItem& item, const Matrix4& viewProjection, Vector2Int pixels) {
    const Matrix4 toClip = viewProjection * item.worldTransform;
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (Vector2& corner : item.corners) {
        const Vector4 clip = toClip * Vector4(corner.x * item.worldScale, corner.y * item.worldScale, 0.f, 1.f);
        if (!(clip.w > 1e-4f) || clip.z < -clip.w) return false;
        const Vector2 ndc(clip.x / clip.w, clip.y / clip.w);
        corner = (ndc * 0.5f + Vector2(0.5f)) * Vector2(pixels);
        minX = std::min(minX, corner.x);
        minY = std::min(minY, corner.y);
        maxX = std::max(maxX, corner.x);
        maxY = std::max(maxY, corner.y);
    }
    item.screenRect = Rect(minX, minY, maxX - minX, maxY - minY);
    // A clip box in canvas units means nothing on the screen.
    item.clip.reset();
    return true;
}

} // namespace

void PlaceWorldItems(std::vector<DrawItem>& items, bool hasCamera, const Matrix4& viewProjection, Vector2Int pixels) {
    std::vector<DrawItem> world, screen;
    for (DrawItem& item : items) {
        if (!item.worldSpace) {
            screen.push_back(std::move(item));
            continue;
        }
        if (hasCamera && ToScreen(item, viewProjection, pixels)) world.push_back(std::move(item));
    }
    items = std::move(world);
    items.insert(items.end(), std::make_move_iterator(screen.begin()), std::make_move_iterator(screen.end()));
}

} // namespace ew::render
