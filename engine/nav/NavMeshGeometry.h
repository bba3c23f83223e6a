#pragma once
// What a navigation mesh is built from: a soup of world-space triangles, gathered from the
// terrain and the static colliders of a scene (or added by hand), and the agent it is built for.
#include "engine/math/MathTypes.h"
#include "engine/math/Shapes.h"

#include <limits>
#include <vector>

namespace ew {

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;    // metres kept clear of walls and edges
    float agentHeight = 2.f;     // clearance needed under overhangs
    float agentClimb = 0.4f;     // step height the agent walks up
    float maxSlope = 45.f;       // steepest walkable ground, degrees
    float cellSize = 0.3f;       // horizontal voxel size; smaller is finer and slower
    float cellHeight = 0.2f;     // vertical voxel size
    int tileSize = 64;           // cells per tile side
    // Ground lower than this is not walkable (the sea floor round an island).
    float minWalkableHeight = -std::numeric_limits<float>::infinity();
    // Worker threads for the tiles; 0 picks one per core.
    int threads = 0;
};

class NavMeshGeometry {
public:
    int VertexCount() const { return static_cast<int>(m_Vertices.size() / 3); }
    int TriangleCount() const { return static_cast<int>(m_Triangles.size() / 3); }
    const std::vector<float>& Vertices() const { return m_Vertices; }
    const std::vector<int>& Triangles() const { return m_Triangles; }
    const Bounds& GetBounds() const { return m_Bounds; }
    bool Empty() const { return m_Triangles.empty(); }

    int AddVertex(const Vector3& v);
    // Counter-clockwise seen from above (the walkable side) for ground.
    void AddTriangle(int a, int b, int c);
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c);
    // heights: resolution^2 samples, 0..1 of size.y, index z * resolution + x, from `position`.
    void AddHeightmap(const std::vector<float>& heights, int resolution, const Vector3& size, const Vector3& position);
    // A box given by its local centre and size, placed by a local-to-world matrix.
    void AddBox(const Vector3& center, const Vector3& size, const Matrix4& localToWorld);
    // An indexed mesh in local space placed by a local-to-world matrix.
    void AddMesh(const std::vector<Vector3>& vertices, const std::vector<int>& triangles, const Matrix4& localToWorld);

private:
    std::vector<float> m_Vertices;
    std::vector<int> m_Triangles;
    Bounds m_Bounds;
};

} // namespace ew
