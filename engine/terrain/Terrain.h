#pragma once
// A terrain placed in the world: its data, the corner it starts at (the object's position; the
// object's rotation and scale play no part) and the distances it is drawn at. Its collider is a
// separate TerrainCollider on the same object.
#include "engine/core/Component.h"
#include "engine/terrain/TerrainData.h"

#include <algorithm>
#include <memory>

namespace ew {

class Scene;

class Terrain : public Component {
public:
    Terrain();

    TerrainData& Data() { return *m_Data; }
    const TerrainData& Data() const { return *m_Data; }
    const std::shared_ptr<TerrainData>& SharedData() const { return m_Data; }
    // None keeps the current data.
    void SetData(std::shared_ptr<TerrainData> data);

    // Trees beyond this distance from the camera are not drawn.
    float TreeDistance() const { return m_TreeDistance; }
    void SetTreeDistance(float metres) { m_TreeDistance = std::max(0.f, metres); }
    // Beyond this distance the ground is drawn from the low-detail base map.
    float BasemapDistance() const { return m_BasemapDistance; }
    void SetBasemapDistance(float metres) { m_BasemapDistance = std::max(0.f, metres); }

    // The corner of the terrain with the smallest x and z.
    Vector3 Position() const;
    // A world point as normalized terrain coordinates (x, z over the map, y over the height), unclamped.
    Vector3 WorldToNormalized(const Vector3& world) const;
    Vector3 NormalizedToWorld(const Vector3& normalized) const;
    // World height of the ground under a world point (bilinear; clamped to the map's edge).
    float SampleHeight(const Vector3& world) const;
    Vector3 SampleNormal(const Vector3& world) const;
    // The texture layer with the largest weight under a world point, clamped into the map; -1 without layers.
    int DominantLayerAt(const Vector3& world) const;
    Vector3 TreeWorldPosition(int index) const;

    // The first active, enabled terrain of the scene whose ground lies under the point (x, z),
    // or failing that the first active, enabled terrain; none without terrains.
    static Terrain* Under(const Scene& scene, const Vector3& world);

private:
    std::shared_ptr<TerrainData> m_Data;
    float m_TreeDistance = 2000.f;
    float m_BasemapDistance = 1000.f;
};

} // namespace ew
