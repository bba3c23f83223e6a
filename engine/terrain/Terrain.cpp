/*
 * Places a TerrainData in the world and answers queries in world coordinates. Each query turns the
 * world point into normalized terrain coordinates, asks the data, and adds the object's position
 * back where the result is a height or a point. The data pointer starts filled and SetData ignores
 * null, so the methods dereference it unchecked.
 */
#include "engine/terrain/Terrain.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace ew {

Terrain::Terrain() : m_Data(std::make_shared<TerrainData>()) {}

void Terrain::SetData(std::shared_ptr<TerrainData> data) {
    if (data) m_Data = std::move(data);
}

Vector3 Terrain::Position() const { return GetTransform().Position(); }

Vector3 Terrain::WorldToNormalized(const Vector3& world) const {
    // For a corner at (10, 0, 10) and size (100, 30, 100), the world point (60, 15, 35) becomes
    // (0.5, 0.5, 0.25).
    return (world - Position()) / m_Data->Size();
}

Vector3 Terrain::NormalizedToWorld(const Vector3& normalized) const {
    return Position() + normalized * m_Data->Size();
}

float Terrain::SampleHeight(const Vector3& world) const {
    Vector3 n = WorldToNormalized(world);
    return Position().y + m_Data->GetInterpolatedHeight(n.x, n.z);
}

Vector3 Terrain::SampleNormal(const Vector3& world) const {
    Vector3 n = WorldToNormalized(world);
    return m_Data->GetInterpolatedNormal(n.x, n.z);
}

int Terrain::DominantLayerAt(const Vector3& world) const {
    Vector3 n = WorldToNormalized(world);
    return m_Data->DominantLayerAt(n.x, n.z);
}

Vector3 Terrain::TreeWorldPosition(int index) const {
    return NormalizedToWorld(m_Data->GetTreeInstance(index).position);
}

Terrain* Terrain::Under(const Scene& scene, const Vector3& world) {
    auto terrains = scene.FindComponents<Terrain>();
    Terrain* first = nullptr;
    for (Terrain* t : terrains) {
        if (!t->IsActiveAndEnabled()) continue;
        if (!first) first = t;
        Vector3 n = t->WorldToNormalized(world);
        // Borders are inclusive, so on a shared edge the terrain found first wins.
        if (n.x >= 0.f && n.x <= 1.f && n.z >= 0.f && n.z <= 1.f) return t;
    }
    return first;
}

} // namespace ew
