/*
 * Generates meshes in code: primitives, terrain, and low-poly models put together from boxes,
 * cylinders and spheres. A builder adds shapes to a Mesh, calls EndSubMesh where the next material
 * slot begins, and passes it to Done, which closes the last slot and computes the bounds. The
 * solid shapes work out an outward direction and let it decide the winding, while the grids rely
 * on a fixed corner order. MakeModel maps a name to its builder, and kBuiltinNames repeats those
 * names by hand, so a new model has to be entered in both.
 */
#include "engine/render/MeshShapes.h"

#include "engine/math/MathUtil.h"
#include "engine/math/Rotation.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ew {
namespace {

// Integer hash to 0..1: the same shape on every device, without a random source.
float Hash01(uint32_t x, uint32_t y = 0, uint32_t z = 0) {
    // Unsigned multiplication wraps by definition, which is what makes the result the same on
    // every platform.
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ z * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Only 24 bits are kept because a float holds integers of that size exactly; the largest,
    // 0xFFFFFF, gives exactly 1, so both ends can occur.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// Factors above 1 brighten and nothing is clamped here; alpha stays as it is.
Color Shade(const Color& c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

// Applied from right to left: scale, then rotate, then move. Without rotation, x = 0.5 scaled by 2
// and moved by 1 ends at 2.
Matrix4 Trs(const Vector3& t, const Quaternion& r, const Vector3& s) {
    return glm::translate(Matrix4(1.f), t) * glm::mat4_cast(r) * glm::scale(Matrix4(1.f), s);
}

// The corners must follow the edge of the quad, in either direction, since it is split along the
// diagonal a to c and outward settles the winding. Each half has its own vertices, six in all.
void AddQuad(Mesh& m, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Color& color,
             const Vector3& outward) {
    m.AddFlatTriangle(a, b, c, color, outward);
    m.AddFlatTriangle(a, c, d, color, outward);
}

// Takes the mesh over and finishes it before sharing, because the result is const from then on.
MeshPtr Done(Mesh&& m) {
    m.Finish();
    return std::make_shared<const Mesh>(std::move(m));
}

} // namespace

// ---- building blocks ----

void AddBox(Mesh& mesh, const Matrix4& transform, const Color& color) {
    Vector3 corner[8];
    // Each bit of i picks one axis: 1 for x, 2 for y, 4 for z. Corner 5 is (0.5, -0.5, 0.5) before
    // the transform.
    for (int i = 0; i < 8; ++i)
        corner[i] = Vector3(transform * Vector4((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f, 1.f));
    // The transformed centre lets mid - centre point out of each face however the box is turned or
    // mirrored.
    Vector3 centre = Vector3(transform * Vector4(0.f, 0.f, 0.f, 1.f));
    // Each row walks round one face, as AddQuad needs: {0, 2, 3, 1} is the side at z = -0.5.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& f : faces) {
        Vector3 mid = (corner[f[0]] + corner[f[1]] + corner[f[2]] + corner[f[3]]) * 0.25f;
        AddQuad(mesh, corner[f[0]], corner[f[1]], corner[f[2]], corner[f[3]], color, mid - centre);
    }
}

void AddCylinder(Mesh& mesh, const Vector3& base, float height, float bottomRadius, float topRadius, int segments,
                 const Color& color, bool smooth, bool caps) {
    // Fewer than three sides enclose nothing.
    segments = std::max(3, segments);
    Vector3 top = base + Vector3(0.f, height, 0.f);
    // Index segments comes round to the angle of index 0, so the last panel closes the ring.
    auto ring = [&](int i, float r, float y) {
        float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        return base + Vector3(std::cos(a) * r, y, std::sin(a) * r);
    };
    // How far the side's normals tilt upwards: the radius lost per unit of height. A cone of
    // radius 0.5 and height 1 gives 0.5, and (1, 0.5) is perpendicular to its side, which runs
    // along (-0.5, 1).
    float slope = (bottomRadius - topRadius) / std::max(height, 1e-4f);
    for (int i = 0; i < segments; ++i) {
        Vector3 b0 = ring(i, bottomRadius, 0.f), b1 = ring(i + 1, bottomRadius, 0.f);
        Vector3 t0 = ring(i, topRadius, height), t1 = ring(i + 1, topRadius, height);
        Vector3 mid = (b0 + b1 + t0 + t1) * 0.25f;
        // Points straight away from the axis at the panel's own height.
        Vector3 out = mid - Vector3(base.x, mid.y, base.z);
        if (smooth) {
            auto normalAt = [&](int k) {
                float a = 2.f * kPi * static_cast<float>(k) / static_cast<float>(segments);
                return glm::normalize(Vector3(std::cos(a), slope, std::sin(a)));
            };
            // Neighbouring panels have separate vertices, but their normals depend on the angle
            // alone, so they match along the shared edge and the side shades as a curve.
            uint32_t vb0 = mesh.AddVertex({b0, normalAt(i), color}), vb1 = mesh.AddVertex({b1, normalAt(i + 1), color});
            uint32_t vt0 = mesh.AddVertex({t0, normalAt(i), color}), vt1 = mesh.AddVertex({t1, normalAt(i + 1), color});
            // Outward winding for increasing angle: (b0, t0, b1) and (b1, t0, t1).
            Vector3 n = glm::cross(t0 - b0, b1 - b0);
            // The winding is tested rather than assumed, since a negative height turns the panel
            // over.
            if (glm::dot(n, out) >= 0.f) {
                mesh.AddTriangle(vb0, vt0, vb1);
                // With a top radius of 0, t0 and t1 are the same point and this triangle has no
                // area; a cone gets one triangle per panel.
                if (topRadius > 0.f) mesh.AddTriangle(vb1, vt0, vt1);
            } else {
                mesh.AddTriangle(vb0, vb1, vt0);
                if (topRadius > 0.f) mesh.AddTriangle(vb1, vt1, vt0);
            }
        } else {
            mesh.AddFlatTriangle(b0, t0, b1, color, out);
            if (topRadius > 0.f) mesh.AddFlatTriangle(b1, t0, t1, color, out);
        }
        if (caps) {
            // Caps are fans round the centre with vertices of their own, so they shade flat and
            // the rim stays a sharp edge. A radius of 0 leaves nothing to cover.
            if (bottomRadius > 0.f) mesh.AddFlatTriangle(base, b0, b1, color, Vec3::down);
            if (topRadius > 0.f) mesh.AddFlatTriangle(top, t0, t1, color, Vec3::up);
        }
    }
}

void AddSphere(Mesh& mesh, const Vector3& centre, const Vector3& radii, int rings, int segments, const Color& color,
               bool smooth) {
    // Two rings and three segments are the least that form a closed body.
    rings = std::max(2, rings);
    segments = std::max(3, segments);
    // A point on the unit sphere: ring 0 is the top pole, ring rings the bottom one, and seg runs
    // round the y axis.
    auto point = [&](int ring, int seg) {
        float v = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        float u = 2.f * kPi * static_cast<float>(seg) / static_cast<float>(segments);
        return Vector3(std::sin(v) * std::cos(u), std::cos(v), std::sin(v) * std::sin(u));
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            Vector3 u00 = point(r, s), u01 = point(r, s + 1), u10 = point(r + 1, s), u11 = point(r + 1, s + 1);
            auto at = [&](const Vector3& u) { return centre + u * radii; };
            if (smooth) {
                auto vert = [&](const Vector3& u) {
                    // On an ellipsoid the normal is the unit point divided by the radii, not the
                    // point itself. With radii (2, 1, 1), the point (0.71, 0.71, 0) gets (0.45,
                    // 0.89, 0), steeper because the body is stretched along x. The floor of 1e-4
                    // avoids dividing by a zero radius.
                    return mesh.AddVertex({at(u), glm::normalize(u / glm::max(radii, Vector3(1e-4f))), color});
                };
                uint32_t a = vert(u00), b = vert(u01), c = vert(u10), d = vert(u11);
                // The middle of the patch, seen from the centre, serves as the outward direction
                // for both of its triangles.
                Vector3 out = at((u00 + u11) * 0.5f) - centre;
                auto tri = [&](uint32_t i, uint32_t j, uint32_t k) {
                    const auto& vs = mesh.Vertices();
                    Vector3 n = glm::cross(vs[j].position - vs[i].position, vs[k].position - vs[i].position);
                    if (glm::dot(n, n) < 1e-14f) return; // the poles' folded triangles
                    if (glm::dot(n, out) >= 0.f) mesh.AddTriangle(i, j, k);
                    else mesh.AddTriangle(i, k, j);
                };
                // In the first row a and b are both the top pole, so this triangle is dropped; in
                // the last row c and d meet at the bottom pole and the next one is. Their vertices
                // remain in the mesh either way.
                tri(a, c, b);
                tri(b, c, d);
            } else {
                Vector3 out = at((u00 + u11) * 0.5f) - centre;
                // Flat shading leaves out the same pole triangles by row number, since
                // AddFlatTriangle would keep them and give them an up normal.
                if (r > 0) mesh.AddFlatTriangle(at(u00), at(u10), at(u01), color, out);
                if (r < rings - 1) mesh.AddFlatTriangle(at(u01), at(u10), at(u11), color, out);
            }
        }
}

// ---- primitives ----

MeshPtr MakeCubeMesh() {
    Mesh m("Primitive/Cube");
    // With the identity transform this is a cube of side 1 centred on the origin.
    AddBox(m, Matrix4(1.f), Color::white);
    return Done(std::move(m));
}

MeshPtr MakeSphereMesh(int rings, int segments) {
    Mesh m("Primitive/Sphere");
    // Radius 0.5, so the sphere is 1 across like the cube.
    AddSphere(m, Vector3(0.f), Vector3(0.5f), rings, segments, Color::white);
    return Done(std::move(m));
}

MeshPtr MakeCylinderMesh(int segments) {
    Mesh m("Primitive/Cylinder");
    // Starts at y = -1 with height 2, so it is centred on the origin.
    AddCylinder(m, Vector3(0.f, -1.f, 0.f), 2.f, 0.5f, 0.5f, segments, Color::white, true);
    return Done(std::move(m));
}

MeshPtr MakeCapsuleMesh(int segments) {
    Mesh m("Primitive/Capsule");
    // The open tube spans y -0.5 to 0.5 and goes without caps because the half spheres close it;
    // the whole capsule is 2 tall.
    AddCylinder(m, Vector3(0.f, -0.5f, 0.f), 1.f, 0.5f, 0.5f, segments, Color::white, true, false);
    // Two half spheres: the top rings of one at +0.5, the bottom rings of the other at -0.5.
    Mesh caps;
    // An even ring count puts a ring on the equator, so no triangle crosses y = 0 and the sphere
    // splits cleanly. The segment count must match the tube's for the seams to meet.
    AddSphere(caps, Vector3(0.f), Vector3(0.5f), 8, segments, Color::white);
    for (int half = 0; half < 2; ++half) {
        float sign = half == 0 ? 1.f : -1.f;
        const auto& vs = caps.Vertices();
        const auto& is = caps.Indices();
        for (size_t i = 0; i + 2 < is.size(); i += 3) {
            const MeshVertex* tri[3] = {&vs[is[i]], &vs[is[i + 1]], &vs[is[i + 2]]};
            float y = (tri[0]->position.y + tri[1]->position.y + tri[2]->position.y) / 3.f;
            // The average height tells which half a triangle belongs to; each pass keeps one half
            // and shifts it to its end of the tube.
            if (y * sign < 0.f) continue;
            uint32_t k[3];
            for (int j = 0; j < 3; ++j) {
                MeshVertex v = *tri[j];
                v.position.y += 0.5f * sign;
                // Every corner is copied, giving three vertices per triangle. The normals came
                // with the copy, so shading stays smooth, and a plain shift does not disturb the
                // winding.
                k[j] = m.AddVertex(v);
            }
            m.AddTriangle(k[0], k[1], k[2]);
        }
    }
    return Done(std::move(m));
}

MeshPtr MakePlaneMesh(float size, int cells) {
    Mesh m("Primitive/Plane");
    // Keeps the division for step from being by zero.
    cells = std::max(1, cells);
    float half = size * 0.5f, step = size / static_cast<float>(cells);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            m.AddVertex({Vector3(-half + step * static_cast<float>(x), 0.f, -half + step * static_cast<float>(z)), Vec3::up,
                         Color::white});
    // Vertices lie in rows of cells + 1 along x. With 10 cells a row has 11, so the vertex at x =
    // 2, z = 1 is number 13.
    auto at = [&](int x, int z) { return static_cast<uint32_t>(z * (cells + 1) + x); };
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Going to z + 1 before x + 1 makes the face look up: the cross product of (0,0,1) and
            // (1,0,0) is (0,1,0).
            m.AddTriangle(at(x, z), at(x, z + 1), at(x + 1, z));
            m.AddTriangle(at(x + 1, z), at(x, z + 1), at(x + 1, z + 1));
        }
    return Done(std::move(m));
}

MeshPtr MakeQuadMesh() {
    Mesh m("Primitive/Quad");
    // One-sided: it faces -z, towards a viewer who looks along +z.
    AddQuad(m, {-0.5f, -0.5f, 0.f}, {-0.5f, 0.5f, 0.f}, {0.5f, 0.5f, 0.f}, {0.5f, -0.5f, 0.f}, Color::white, Vec3::back);
    return Done(std::move(m));
}

// ---- terrain ----

Color TerrainLayerColor(std::string_view name) {
    if (name == "Sand") return {0.86f, 0.78f, 0.55f};
    if (name == "Grass") return {0.33f, 0.55f, 0.22f};
    if (name == "Rock") return {0.47f, 0.45f, 0.42f};
    if (name == "Dirt") return {0.45f, 0.34f, 0.22f};
    if (name == "Snow") return {0.93f, 0.94f, 0.96f};
    return {0.5f, 0.5f, 0.5f};
}

MeshPtr BuildTerrainMesh(const HeightfieldView& f, std::string name, int step) {
    Mesh m(std::move(name));
    step = std::max(1, step);
    const int res = f.resolution;
    // With fewer than two samples a side there is no cell, and res - 1 would be a zero divisor
    // below. The answer is an empty mesh rather than null.
    if (res < 2 || !f.heights || f.size.x <= 0.f || f.size.z <= 0.f) return Done(std::move(m));
    // Painting needs a colour for every layer, otherwise layerColor would read past the end of
    // layerColors.
    const bool painted = f.alphamaps && f.alphamapResolution > 0 && f.layerCount > 0 &&
                         static_cast<int>(f.layerColors.size()) >= f.layerCount;
    // Samples sit on the cell corners, so res samples span res - 1 cells: 5 samples over 8 units
    // are 2 apart.
    const float cellX = f.size.x / static_cast<float>(res - 1), cellZ = f.size.z / static_cast<float>(res - 1);
    auto h = [&](int x, int z) {
        // Clamping lets the slope calculation ask for neighbours beyond the border.
        x = std::clamp(x, 0, res - 1);
        z = std::clamp(z, 0, res - 1);
        // Rows run along x, one per z, and stored heights are multiplied by size.y. The index is
        // widened first so that a large field cannot overflow int.
        return f.heights[static_cast<size_t>(z) * res + x] * f.size.y;
    };
    // Layer weights of the cell under a point, bilinear between cell centres so borders blend.
    auto layerColor = [&](float nx, float nz) {
        const int ar = f.alphamapResolution;
        // Subtracting 0.5 measures from cell centres. With 4 cells, nx = 0.5 gives 1.5, halfway
        // between cells 1 and 2; nx = 0 gives -0.5, clamped to 0, so the edge takes the outer
        // cell's colour alone.
        float cx = std::clamp(nx * static_cast<float>(ar) - 0.5f, 0.f, static_cast<float>(ar - 1));
        float cz = std::clamp(nz * static_cast<float>(ar) - 0.5f, 0.f, static_cast<float>(ar - 1));
        int x0 = static_cast<int>(cx), z0 = static_cast<int>(cz);
        // On the last cell the neighbour is the cell itself, which keeps the read inside the map.
        int x1 = std::min(x0 + 1, ar - 1), z1 = std::min(z0 + 1, ar - 1);
        float tx = cx - static_cast<float>(x0), tz = cz - static_cast<float>(z0);
        Color out(0.f, 0.f, 0.f, 1.f);
        const int xs[2] = {x0, x1}, zs[2] = {z0, z1};
        const float wx[2] = {1.f - tx, tx}, wz[2] = {1.f - tz, tz};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                for (int l = 0; l < f.layerCount; ++l) {
                    // The layers of one cell lie side by side, cells along x, then rows along z.
                    // The four corner factors add up to 1, but the layer weights are not
                    // normalised, so brightness follows their sum.
                    float w = f.alphamaps[(static_cast<size_t>(zs[j]) * ar + xs[i]) * f.layerCount + l] * wx[i] * wz[j];
                    const Color& c = f.layerColors[l];
                    out.r += c.r * w;
                    out.g += c.g * w;
                    out.b += c.b * w;
                }
        return out;
    };
    // Only every step-th sample becomes a vertex. For res = 9 and step = 4 the samples are 0, 4
    // and 8, so n = 3; the grid reaches the far edge when step divides res - 1.
    const int n = (res - 1) / step + 1;
    for (int zi = 0; zi < n; ++zi)
        for (int xi = 0; xi < n; ++xi) {
            int x = xi * step, z = zi * step;
            Vector3 p = f.position + Vector3(static_cast<float>(x) * cellX, h(x, z), static_cast<float>(z) * cellZ);
            // The slope comes from the neighbours on both sides. Heights of 1 on the left and 3 on
            // the right across 4 units give x = -0.5: ground rising towards +x leans its normal
            // back to -x.
            Vector3 normal = glm::normalize(Vector3((h(x - step, z) - h(x + step, z)) / (2.f * cellX * static_cast<float>(step)), 1.f,
                                                    (h(x, z - step) - h(x, z + step)) / (2.f * cellZ * static_cast<float>(step))));
            float nx = static_cast<float>(x) / static_cast<float>(res - 1), nz = static_cast<float>(z) / static_cast<float>(res - 1);
            Color c = painted ? layerColor(nx, nz) : TerrainLayerColor("");
            // A touch of per-vertex variation stands in for the layers' textures.
            c = Shade(c, 0.9f + 0.2f * Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(z), 7u));
            m.AddVertex({p, normal, c});
        }
    // Vertices were added row by row along x, n to a row; this must match the loops above.
    auto at = [&](int x, int z) { return static_cast<uint32_t>(z * n + x); };
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            // The same corner order as in MakePlaneMesh, so the ground faces up.
            m.AddTriangle(at(x, z), at(x, z + 1), at(x + 1, z));
            m.AddTriangle(at(x + 1, z), at(x, z + 1), at(x + 1, z + 1));
        }
    return Done(std::move(m));
}

// ---- models ----
namespace {

const Color kBark{0.42f, 0.29f, 0.18f};
const Color kPineLeaves{0.16f, 0.36f, 0.20f};
const Color kOakLeaves{0.28f, 0.50f, 0.18f};
const Color kPalmLeaves{0.36f, 0.58f, 0.20f};
const Color kStone{0.55f, 0.54f, 0.52f};
const Color kWood{0.62f, 0.45f, 0.28f};
const Color kSkin{0.88f, 0.70f, 0.56f};

MeshPtr Pine() {
    Mesh m("Models/Tree/Pine");
    AddCylinder(m, Vector3(0.f), 2.5f, 0.28f, 0.2f, 7, kBark);
    // The trunk becomes slot 0 and the foliage slot 1, so a renderer can tint them apart.
    m.EndSubMesh();
    for (int i = 0; i < 3; ++i) {
        // Three narrowing cones that overlap: they span 1.6 to 4.8, 3.5 to 6.3 and 5.4 to 7.8,
        // each a little brighter than the one below.
        float y = 1.6f + 1.9f * static_cast<float>(i);
        float r = 2.2f - 0.55f * static_cast<float>(i);
        AddCylinder(m, Vector3(0.f, y, 0.f), 3.2f - 0.4f * static_cast<float>(i), r, 0.f, 8, Shade(kPineLeaves, 1.f + 0.08f * static_cast<float>(i)));
    }
    return Done(std::move(m));
}

MeshPtr Oak() {
    Mesh m("Models/Tree/Oak");
    AddCylinder(m, Vector3(0.f), 3.2f, 0.4f, 0.3f, 7, kBark);
    m.EndSubMesh();
    // Overlapping balls form the crown; their radii fall from 1.9 to 1.3 in this order while the
    // shade rises from 0.9 to 1.1.
    const Vector3 blobs[] = {{0.f, 4.6f, 0.f}, {1.3f, 4.0f, 0.4f}, {-1.1f, 4.2f, -0.6f}, {0.2f, 5.4f, 0.9f}, {-0.4f, 3.9f, 1.2f}};
    for (int i = 0; i < 5; ++i)
        AddSphere(m, blobs[i], Vector3(1.9f - 0.15f * static_cast<float>(i)), 4, 6, Shade(kOakLeaves, 0.9f + 0.05f * static_cast<float>(i)), false);
    return Done(std::move(m));
}

MeshPtr Palm() {
    Mesh m("Models/Tree/Palm");
    // A trunk that leans as it rises, in short segments.
    Vector3 p(0.f);
    const int kSegments = 6;
    for (int i = 0; i < kSegments; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(kSegments);
        // Each segment rises 1 and shifts further sideways than the last, from 0.05 up to 0.2, so
        // the trunk curves and ends at about (0.75, 6, 0).
        Vector3 q = p + Vector3(0.18f * t + 0.05f, 1.f, 0.f);
        // r1 is the next segment's r0, so the trunk tapers from 0.26 to 0.16 without steps.
        float r0 = 0.26f - 0.1f * t, r1 = 0.26f - 0.1f * (t + 1.f / kSegments);
        Mesh seg;
        AddCylinder(seg, Vector3(0.f), 1.f, r0, r1, 6, Shade(kBark, 1.1f + 0.1f * static_cast<float>(i % 2)));
        Quaternion lean = FromToRotation(Vec3::up, glm::normalize(q - p));
        // The segment is built upright at the origin, stretched to the distance from p to q,
        // tilted along it and moved to p. Append puts it in the current sub-mesh, so the whole
        // trunk stays in one slot.
        m.Append(seg, Trs(p, lean, Vector3(1.f, glm::length(q - p), 1.f)));
        p = q;
    }
    m.EndSubMesh();
    // Fronds: drooping blades, both sides drawn.
    for (int i = 0; i < 7; ++i) {
        float a = 2.f * kPi * static_cast<float>(i) / 7.f;
        // side is dir turned a quarter circle in the ground plane; half of it either way makes a
        // blade 1 wide.
        Vector3 dir(std::cos(a), 0.f, std::sin(a)), side(-dir.z, 0.f, dir.x);
        // p is now the top of the trunk. The blade rises to mid and then drops to a tip 0.9 below
        // the top, 3 units out.
        Vector3 root = p + Vector3(0.f, 0.1f, 0.f), mid = p + dir * 1.6f + Vector3(0.f, 0.35f, 0.f), tip = p + dir * 3.f + Vector3(0.f, -0.9f, 0.f);
        Color c = Shade(kPalmLeaves, 0.9f + 0.1f * static_cast<float>(i % 3));
        // Each blade is added twice with opposite outward vectors, as a single layer would vanish
        // from below when back faces are culled.
        for (int face = 0; face < 2; ++face) {
            Vector3 up = face == 0 ? Vec3::up : Vec3::down;
            m.AddFlatTriangle(root, mid + side * 0.5f, mid - side * 0.5f, c, up);
            m.AddFlatTriangle(mid + side * 0.5f, tip, mid - side * 0.5f, c, up);
        }
    }
    return Done(std::move(m));
}

MeshPtr Rock() {
    Mesh m("Models/Rock");
    // A lumpy, flattened ball: every point of a coarse sphere pushed in or out by a fixed hash.
    const int rings = 5, segments = 7;
    auto point = [&](int r, int s) {
        // The column after the last is column 0 again and must get the same hash, or the surface
        // would gape at the seam.
        s %= segments;
        float v = kPi * static_cast<float>(r) / rings, u = 2.f * kPi * static_cast<float>(s) / segments;
        // Every segment meets at a pole, so poles are not bumped; other points scale by 0.75 to
        // 1.25.
        float bump = (r == 0 || r == rings) ? 1.f : 0.75f + 0.5f * Hash01(static_cast<uint32_t>(r), static_cast<uint32_t>(s), 3u);
        // The height is squashed to 0.65 and lifted by 0.35: the poles lie at y = 1 and y = -0.3,
        // which leaves the underside below the ground.
        return Vector3(std::sin(v) * std::cos(u) * 1.1f, std::cos(v) * 0.65f + 0.35f, std::sin(v) * std::sin(u)) * bump;
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            Vector3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s), d = point(r + 1, s + 1);
            // Measured from (0, 0.35, 0), the middle of the lifted ball, not from the origin.
            Vector3 out = (a + d) * 0.5f - Vector3(0.f, 0.35f, 0.f);
            Color col = Shade(kStone, 0.85f + 0.3f * Hash01(static_cast<uint32_t>(r), static_cast<uint32_t>(s), 11u));
            // The rows at the poles leave out their folded half, as in the flat branch of
            // AddSphere.
            if (r > 0) m.AddFlatTriangle(a, c, b, col, out);
            if (r < rings - 1) m.AddFlatTriangle(b, c, d, col, out);
        }
    return Done(std::move(m));
}

// A person standing on the origin, facing +z: body (slot 0) and head (slot 1).
MeshPtr Person(std::string name, const Color& clothes, const Color& trousers, const Color& skin) {
    Mesh m(std::move(name));
    AddBox(m, Trs({0.f, 1.15f, 0.f}, IdentityRotation(), {0.5f, 0.65f, 0.28f}), clothes);
    // Legs 0.84 tall centred at 0.42 put the feet on y = 0.
    AddBox(m, Trs({-0.13f, 0.42f, 0.f}, IdentityRotation(), {0.2f, 0.84f, 0.22f}), trousers);
    AddBox(m, Trs({0.13f, 0.42f, 0.f}, IdentityRotation(), {0.2f, 0.84f, 0.22f}), trousers);
    AddBox(m, Trs({-0.33f, 1.1f, 0.f}, IdentityRotation(), {0.14f, 0.6f, 0.16f}), clothes);
    AddBox(m, Trs({0.33f, 1.1f, 0.f}, IdentityRotation(), {0.14f, 0.6f, 0.16f}), clothes);
    m.EndSubMesh();
    // The head spans y 1.52 to 1.84 and goes into the sub-mesh that Done closes.
    AddBox(m, Trs({0.f, 1.68f, 0.f}, IdentityRotation(), {0.3f, 0.32f, 0.3f}), skin);
    return Done(std::move(m));
}

// A four-legged animal standing on the origin, facing +z.
MeshPtr Animal(std::string name, const Color& fur, float length, float height, float neck) {
    Mesh m(std::move(name));
    // Legs take 55% of the height and the body the next 40%. For height 0.8 the legs end at 0.44
    // and the back is at 0.76.
    float legH = height * 0.55f;
    AddBox(m, Trs({0.f, legH + height * 0.2f, 0.f}, IdentityRotation(), {length * 0.35f, height * 0.4f, length}), fur);
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks left or right, bit 1 front or back.
        float x = (i & 1) ? 0.12f * length : -0.12f * length, z = (i & 2) ? 0.38f * length : -0.38f * length;
        AddBox(m, Trs({x, legH * 0.5f, z}, IdentityRotation(), {0.09f * length, legH, 0.09f * length}), Shade(fur, 0.8f));
    }
    // neck only raises the head box; no neck is modelled, so a large value leaves a gap above the
    // body.
    AddBox(m, Trs({0.f, legH + height * 0.35f + neck, length * 0.55f}, IdentityRotation(), {length * 0.24f, height * 0.3f, length * 0.34f}), Shade(fur, 1.1f));
    AddBox(m, Trs({0.f, legH + height * 0.25f, -length * 0.55f}, Euler(30.f, 0.f, 0.f), {0.06f * length, 0.06f * length, length * 0.3f}), Shade(fur, 0.9f));
    return Done(std::move(m));
}

MeshPtr Pickup() {
    Mesh m("Models/Pickup");
    AddBox(m, Trs({0.f, 0.15f, 0.f}, Euler(0.f, 20.f, 0.f), {0.4f, 0.3f, 0.3f}), Color{0.62f, 0.52f, 0.32f});
    // Slightly wider than the box below and sunk 0.01 into it, so the two surfaces do not coincide
    // and flicker.
    AddBox(m, Trs({0.f, 0.31f, 0.f}, Euler(0.f, 20.f, 0.f), {0.42f, 0.04f, 0.1f}), Color{0.35f, 0.25f, 0.15f});
    return Done(std::move(m));
}

MeshPtr Campfire() {
    Mesh m("Models/Campfire");
    for (int i = 0; i < 8; ++i) {
        float a = 2.f * kPi * static_cast<float>(i) / 8.f;
        // Eight low stones spaced evenly on a circle of radius 0.55.
        AddSphere(m, Vector3(std::cos(a) * 0.55f, 0.08f, std::sin(a) * 0.55f), Vector3(0.16f, 0.12f, 0.16f), 3, 5, Shade(kStone, 0.9f), false);
    }
    for (int i = 0; i < 4; ++i)
        AddBox(m, Trs({0.f, 0.2f, 0.f}, Euler(0.f, 45.f * static_cast<float>(i), 30.f), {0.08f, 0.7f, 0.08f}), Shade(kBark, 0.8f));
    // Stones and wood share slot 0; the orange cone gets slot 1, so it can be coloured separately.
    m.EndSubMesh();
    AddCylinder(m, Vector3(0.f, 0.1f, 0.f), 0.7f, 0.25f, 0.f, 6, Color{1.f, 0.55f, 0.1f});
    return Done(std::move(m));
}

MeshPtr StorageBox() {
    Mesh m("Models/StorageBox");
    AddBox(m, Trs({0.f, 0.3f, 0.f}, IdentityRotation(), {1.f, 0.6f, 0.6f}), kWood);
    // The lid overhangs by 0.02 on each side and starts at 0.59, just under the body's top at 0.6,
    // which hides the joint.
    AddBox(m, Trs({0.f, 0.63f, 0.f}, IdentityRotation(), {1.04f, 0.08f, 0.64f}), Shade(kWood, 0.8f));
    return Done(std::move(m));
}

// Building pieces sit on their origin, 3 m wide, facing +z.
MeshPtr Piece(std::string_view kind) {
    Mesh m("Models/Building/" + std::string(kind));
    if (kind == "Foundation") {
        // The slab's top is at y = 0.5; the posts below reach down to -0.85, so the piece still
        // meets ground that falls away.
        AddBox(m, Trs({0.f, 0.25f, 0.f}, IdentityRotation(), {3.f, 0.5f, 3.f}), Shade(kWood, 0.9f));
        for (int i = 0; i < 4; ++i)
            AddBox(m, Trs({(i & 1) ? 1.3f : -1.3f, -0.4f, (i & 2) ? 1.3f : -1.3f}, IdentityRotation(), {0.3f, 0.9f, 0.3f}), Shade(kBark, 0.9f));
    } else if (kind == "Wall") {
        AddBox(m, Trs({0.f, 1.5f, 0.f}, IdentityRotation(), {3.f, 3.f, 0.2f}), kWood);
    } else if (kind == "Doorway") {
        // The sides cover 0.6 to 1.5 on either hand and the beam 2.2 to 3, leaving an opening 1.2
        // wide and 2.2 high.
        AddBox(m, Trs({-1.05f, 1.5f, 0.f}, IdentityRotation(), {0.9f, 3.f, 0.2f}), kWood);
        AddBox(m, Trs({1.05f, 1.5f, 0.f}, IdentityRotation(), {0.9f, 3.f, 0.2f}), kWood);
        AddBox(m, Trs({0.f, 2.6f, 0.f}, IdentityRotation(), {1.2f, 0.8f, 0.2f}), kWood);
    } else if (kind == "Window") {
        // Sill to y = 1, beam from 2.4, sides from 0.9 outwards: the opening is 1.8 wide and 1.4
        // high.
        AddBox(m, Trs({0.f, 0.5f, 0.f}, IdentityRotation(), {3.f, 1.f, 0.2f}), kWood);
        AddBox(m, Trs({0.f, 2.7f, 0.f}, IdentityRotation(), {3.f, 0.6f, 0.2f}), kWood);
        AddBox(m, Trs({-1.2f, 1.7f, 0.f}, IdentityRotation(), {0.6f, 1.4f, 0.2f}), kWood);
        AddBox(m, Trs({1.2f, 1.7f, 0.f}, IdentityRotation(), {0.6f, 1.4f, 0.2f}), kWood);
    } else if (kind == "Pillar") {
        AddBox(m, Trs({0.f, 1.5f, 0.f}, IdentityRotation(), {0.3f, 3.f, 0.3f}), Shade(kBark, 1.1f));
    } else if (kind == "Floor") {
        AddBox(m, Trs({0.f, 0.05f, 0.f}, IdentityRotation(), {3.f, 0.1f, 3.f}), kWood);
    } else if (kind == "Roof") {
        // A slab 3.35 long tilted by 26.6 degrees covers 3 units of ground (3.35 x 0.894) and
        // rises 1.5 (3.35 x 0.448), so it spans one building cell.
        AddBox(m, Trs({0.f, 0.75f, 0.f}, Euler(-26.6f, 0.f, 0.f), {3.f, 0.12f, 3.35f}), Color{0.55f, 0.32f, 0.2f});
    } else if (kind == "Stairs") {
        // Six treads rise and advance by 0.5 each, together covering the full depth from z = -1.5
        // to 1.5.
        for (int i = 0; i < 6; ++i)
            AddBox(m, Trs({0.f, 0.25f + 0.5f * static_cast<float>(i), -1.25f + 0.5f * static_cast<float>(i)}, IdentityRotation(), {1.5f, 0.12f, 0.5f}), kWood);
    } else {
        // An unknown kind gives null, not an empty mesh, so that MeshLibrary::Find can report the
        // name.
        return nullptr;
    }
    return Done(std::move(m));
}

MeshPtr MakeModel(std::string_view name) {
    if (name == "Primitive/Cube") return MakeCubeMesh();
    if (name == "Primitive/Sphere") return MakeSphereMesh();
    if (name == "Primitive/Cylinder") return MakeCylinderMesh();
    if (name == "Primitive/Capsule") return MakeCapsuleMesh();
    if (name == "Primitive/Plane") return MakePlaneMesh();
    if (name == "Primitive/Quad") return MakeQuadMesh();
    if (name == "Models/Tree/Pine") return Pine();
    if (name == "Models/Tree/Oak") return Oak();
    if (name == "Models/Tree/Palm") return Palm();
    if (name == "Models/Rock") return Rock();
    if (name == "Models/Player") return Person("Models/Player", {0.25f, 0.42f, 0.62f}, {0.22f, 0.22f, 0.28f}, kSkin);
    if (name == "Models/Creature/Cannibal")
        return Person("Models/Creature/Cannibal", {0.55f, 0.3f, 0.2f}, {0.4f, 0.28f, 0.16f}, {0.6f, 0.42f, 0.3f});
    if (name == "Models/Creature/Wolf") return Animal("Models/Creature/Wolf", {0.45f, 0.44f, 0.42f}, 1.3f, 0.8f, 0.1f);
    if (name == "Models/Creature/Deer") return Animal("Models/Creature/Deer", {0.62f, 0.42f, 0.25f}, 1.5f, 1.3f, 0.35f);
    if (name == "Models/Creature/Boar") return Animal("Models/Creature/Boar", {0.32f, 0.24f, 0.2f}, 1.2f, 0.7f, 0.f);
    if (name == "Models/Pickup") return Pickup();
    if (name == "Models/Campfire") return Campfire();
    if (name == "Models/StorageBox") return StorageBox();
    constexpr std::string_view kBuilding = "Models/Building/";
    // Only the part after the prefix is passed on: "Models/Building/Wall" becomes "Wall", and
    // Piece puts the prefix back for the mesh's name.
    if (name.starts_with(kBuilding)) return Piece(name.substr(kBuilding.size()));
    return nullptr;
}

constexpr std::string_view kBuiltinNames[] = {
    "Primitive/Cube", "Primitive/Sphere", "Primitive/Cylinder", "Primitive/Capsule", "Primitive/Plane",
    "Primitive/Quad", "Models/Tree/Pine", "Models/Tree/Oak", "Models/Tree/Palm", "Models/Rock", "Models/Player",
    "Models/Creature/Cannibal", "Models/Creature/Wolf", "Models/Creature/Deer", "Models/Creature/Boar",
    "Models/Pickup", "Models/Campfire", "Models/StorageBox", "Models/Building/Foundation", "Models/Building/Floor",
    "Models/Building/Wall", "Models/Building/Doorway", "Models/Building/Window", "Models/Building/Pillar",
    "Models/Building/Stairs", "Models/Building/Roof",
};

} // namespace

std::vector<std::string> BuiltinMeshNames() { return {std::begin(kBuiltinNames), std::end(kBuiltinNames)}; }

// Generates a new mesh on each call; keeping and sharing the result is MeshLibrary's part.
MeshPtr MakeBuiltinMesh(std::string_view name) { return MakeModel(name); }

std::string TreeModelName(std::string_view prototype) {
    // Other prototypes fall back to the pine, so the returned name belongs to a built-in mesh in
    // every case.
    if (prototype == "Oak" || prototype == "Palm" || prototype == "Pine") return "Models/Tree/" + std::string(prototype);
    return "Models/Tree/Pine";
}

} // namespace ew
