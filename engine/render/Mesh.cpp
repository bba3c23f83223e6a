/*
 * Builds a mesh step by step: vertices and indices pile up, EndSubMesh cuts the index list into
 * ranges, and Finish comes last, since only it computes the bounds.
 */
#include "engine/render/Mesh.h"

#include <glm/geometric.hpp>

namespace ew {

uint32_t Mesh::AddVertex(const MeshVertex& v) {
    m_Vertices.push_back(v);
    return static_cast<uint32_t>(m_Vertices.size() - 1);
}

void Mesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    m_Indices.push_back(a);
    m_Indices.push_back(b);
    m_Indices.push_back(c);
}

void Mesh::AddFlatTriangle(Vector3 a, Vector3 b, Vector3 c, const Color& color, const Vector3& outward) {
    Vector3 n = glm::cross(b - a, c - a);
    // Swapping two corners reverses the face. For a (0,0,0), b (1,0,0), c (0,0,1) the cross
    // product is (0,-1,0); with outward up, b and c swap and n becomes (0,1,0).
    if (glm::dot(outward, outward) > 0.f && glm::dot(n, outward) < 0.f) {
        std::swap(b, c);
        n = -n;
    }
    float len = glm::length(n);
    // A triangle without area has no direction, so up stands in and no division by zero occurs.
    n = len > 1e-12f ? n / len : Vec3::up;
    uint32_t ia = AddVertex({a, n, color});
    uint32_t ib = AddVertex({b, n, color});
    uint32_t ic = AddVertex({c, n, color});
    AddTriangle(ia, ib, ic);
}

void Mesh::EndSubMesh() {
    auto end = static_cast<uint32_t>(m_Indices.size());
    if (end > m_SubMeshStart) m_SubMeshes.push_back({m_SubMeshStart, end - m_SubMeshStart});
    m_SubMeshStart = end;
}

void Mesh::Finish() {
    EndSubMesh();
    if (m_Vertices.empty()) {
        m_Bounds = Bounds();
        return;
    }
    Vector3 lo = m_Vertices.front().position, hi = lo;
    for (auto& v : m_Vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    m_Bounds = Bounds::MinMax(lo, hi);
}

void Mesh::Append(const Mesh& other, const Matrix4& transform) {
    auto base = static_cast<uint32_t>(m_Vertices.size());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale; it
    // needs a transform that can be inverted.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (MeshVertex v : other.m_Vertices) {
        v.position = Vector3(transform * Vector4(v.position, 1.f));
        Vector3 n = normalMatrix * v.normal;
        float len = glm::length(n);
        v.normal = len > 1e-12f ? n / len : Vec3::up;
        m_Vertices.push_back(v);
    }
    // A mirroring transform turns every face inside out; swap the winding back.
    bool mirrored = glm::determinant(glm::mat3(transform)) < 0.f;
    for (size_t i = 0; i + 2 < other.m_Indices.size(); i += 3) {
        // The other mesh counts its vertices from 0, so its indices shift by the number already
        // here.
        uint32_t a = other.m_Indices[i] + base, b = other.m_Indices[i + 1] + base, c = other.m_Indices[i + 2] + base;
        if (mirrored) std::swap(b, c);
        AddTriangle(a, b, c);
    }
}

} // namespace ew
