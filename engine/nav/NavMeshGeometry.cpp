/*
 * Collects triangles into one flat vertex list and one index list, growing a bounding box with
 * each vertex. The heightmap, box and mesh adders all go through AddVertex and the indexed
 * AddTriangle, so the bounds and the index checks are kept in one place. These adders note the
 * vertex count before they start and offset their own indices by it, so their vertices must go in
 * before their triangles.
 */
#include "engine/nav/NavMeshGeometry.h"

namespace ew {

int NavMeshGeometry::AddVertex(const Vector3& v) {
    // The first vertex starts a box of zero size at itself, so the bounds cover nothing but added
    // vertices.
    if (m_Vertices.empty()) m_Bounds = Bounds(v, Vec3::zero);
    else m_Bounds.Encapsulate(v);
    m_Vertices.insert(m_Vertices.end(), {v.x, v.y, v.z});
    return VertexCount() - 1;
}

void NavMeshGeometry::AddTriangle(int a, int b, int c) {
    const int n = VertexCount();
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return;
    m_Triangles.insert(m_Triangles.end(), {a, b, c});
}

void NavMeshGeometry::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    int i = AddVertex(a);
    AddVertex(b);
    AddVertex(c);
    AddTriangle(i, i + 1, i + 2);
}

void NavMeshGeometry::AddHeightmap(const std::vector<float>& heights, int resolution, const Vector3& size,
                                   const Vector3& position) {
    if (resolution < 2 || heights.size() < static_cast<size_t>(resolution) * resolution) return;
    // The samples lie on both edges: with resolution 3 and size.x 10, step is 0.5 and x runs 0, 5,
    // 10.
    const float step = 1.f / static_cast<float>(resolution - 1);
    const int first = VertexCount();
    for (int z = 0; z < resolution; ++z)
        for (int x = 0; x < resolution; ++x)
            AddVertex(position + Vector3(x * step * size.x, heights[static_cast<size_t>(z) * resolution + x] * size.y,
                                         z * step * size.z));
    for (int z = 0; z + 1 < resolution; ++z) {
        for (int x = 0; x + 1 < resolution; ++x) {
            int i00 = first + z * resolution + x, i10 = i00 + 1, i01 = i00 + resolution, i11 = i01 + 1;
            // Seen from above with X right and Z forward, (00, 01, 10) turns the walkable way.
            AddTriangle(i00, i01, i10);
            AddTriangle(i10, i01, i11);
        }
    }
}

void NavMeshGeometry::AddBox(const Vector3& center, const Vector3& size, const Matrix4& localToWorld) {
    Vector3 h = size * 0.5f;
    int first = VertexCount();
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the sides, x then y then z: corner 5 is +x, -y, +z. kFaces relies on
        // this numbering.
        Vector3 corner = center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        AddVertex(Vector3(localToWorld * Vector4(corner, 1.f)));
    }
    // Each face wound so that its outside is the walkable side.
    static constexpr int kFaces[12][3] = {{2, 6, 3}, {3, 6, 7}, {0, 1, 4}, {1, 5, 4}, {0, 2, 1}, {1, 2, 3},
                                          {4, 5, 6}, {5, 7, 6}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (auto& f : kFaces) AddTriangle(first + f[0], first + f[1], first + f[2]);
}

void NavMeshGeometry::AddMesh(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                              const Matrix4& localToWorld) {
    int first = VertexCount();
    for (auto& v : vertices) AddVertex(Vector3(localToWorld * Vector4(v, 1.f)));
    // A negative index is caught here because adding first could turn it into an earlier shape's
    // vertex: with first at 100, -1 would become 99. Indices that are too large are left to
    // AddTriangle.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        if (triangles[i] >= 0 && triangles[i + 1] >= 0 && triangles[i + 2] >= 0)
            AddTriangle(first + triangles[i], first + triangles[i + 1], first + triangles[i + 2]);
}

} // namespace ew
