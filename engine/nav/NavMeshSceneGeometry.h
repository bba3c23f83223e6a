#pragma once
// Gathers what a scene's navigation mesh is built from: the heightfields of its terrain
// colliders, the trunks of their terrains' trees, and every other static collider (enabled,
// active, not a trigger, on no rigid body) of the chosen layers.
#include "engine/nav/NavMeshGeometry.h"

#include <cstdint>

namespace ew {

class Scene;

struct SceneGeometryOptions {
    uint32_t layerMask = 0xFFFFFFFFu;
    // A tree trunk's box at scale 1 (width scales x and z, height scales y); zero leaves trees out.
    Vector3 treeTrunkSize{0.6f, 4.f, 0.6f};
};

void GatherSceneGeometry(const Scene& scene, NavMeshGeometry& geometry, const SceneGeometryOptions& options = {});

} // namespace ew
