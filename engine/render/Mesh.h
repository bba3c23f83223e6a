#pragma once
// Triangle meshes as data: vertices with normals and colours, indices, and sub-meshes that the
// material slots of a Renderer colour one by one. Meshes are immutable once built and shared by
// every renderer that names them, so the desktop client uploads each one once.
//
// Front faces wind clockwise seen from outside (the engine is left-handed), which makes
// cross(b - a, c - a) point out of the surface.
#include "engine/math/Color.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Shapes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ew {

struct MeshVertex {
    Vector3 position{0.f};
    Vector3 normal{0.f, 1.f, 0.f};
    Color color = Color::white; // multiplied by the renderer's colour of the sub-mesh's slot
};

struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class Mesh {
public:
    explicit Mesh(std::string name = {}) : m_Name(std::move(name)) {}

    const std::string& Name() const { return m_Name; }
    const std::vector<MeshVertex>& Vertices() const { return m_Vertices; }
    const std::vector<uint32_t>& Indices() const { return m_Indices; }
    const std::vector<SubMesh>& SubMeshes() const { return m_SubMeshes; }
    int TriangleCount() const { return static_cast<int>(m_Indices.size() / 3); }
    // Box around every vertex, in the mesh's own space.
    const Bounds& GetBounds() const { return m_Bounds; }
    // Distance from the bounds' centre to its farthest corner.
    float Radius() const { return glm::length(m_Bounds.extents); }

    // Building. Indices refer to vertices of this mesh; sub-meshes are closed in order.
    uint32_t AddVertex(const MeshVertex& v);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // A flat-shaded triangle with its own three vertices. When `outward` is not zero the
    // winding is turned so the face looks that way.
    void AddFlatTriangle(Vector3 a, Vector3 b, Vector3 c, const Color& color, const Vector3& outward = Vector3(0.f));
    // Ends the current sub-mesh (everything added since the last one); empty ones are skipped.
    void EndSubMesh();
    // Closes the last sub-mesh and computes the bounds.
    void Finish();

    // Everything of another mesh, moved by a transform (normals turned with it), into the
    // current sub-mesh.
    void Append(const Mesh& other, const Matrix4& transform);

private:
    std::string m_Name;
    std::vector<MeshVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
    std::vector<SubMesh> m_SubMeshes;
    uint32_t m_SubMeshStart = 0;
    Bounds m_Bounds;
};

using MeshPtr = std::shared_ptr<const Mesh>;

} // namespace ew
