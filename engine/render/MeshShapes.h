#pragma once
// Meshes generated in code: the primitive shapes, the terrain's mesh from its heightmap, and the
// simple models that stand in for authored ones (trees, rocks, players, creatures, pickups,
// building pieces). Models are low-poly and flat-shaded, coloured per vertex, and split into
// sub-meshes so a renderer can tint each part (a tree's trunk and its leaves) on its own.
#include "engine/render/Mesh.h"

#include <string>
#include <string_view>
#include <vector>

namespace ew {

// ---- primitives (centred on the origin, Unity-sized) ----
MeshPtr MakeCubeMesh();                  // 1 x 1 x 1
MeshPtr MakeSphereMesh(int rings = 12, int segments = 18); // radius 0.5
MeshPtr MakeCylinderMesh(int segments = 18);               // radius 0.5, y from -1 to 1
MeshPtr MakeCapsuleMesh(int segments = 16);                // radius 0.5, y from -1 to 1
MeshPtr MakePlaneMesh(float size = 10.f, int cells = 10);  // in x and z, facing up
MeshPtr MakeQuadMesh();                                    // 1 x 1 in x and y, facing -z (the camera)

// ---- building blocks, added to a mesh under a transform ----
void AddBox(Mesh& mesh, const Matrix4& transform, const Color& color);
// A frustum of a cone along +y from `base`: radii at the bottom and top (0 for a point).
void AddCylinder(Mesh& mesh, const Vector3& base, float height, float bottomRadius, float topRadius, int segments,
                 const Color& color, bool smooth = false, bool caps = true);
void AddSphere(Mesh& mesh, const Vector3& centre, const Vector3& radii, int rings, int segments, const Color& color,
               bool smooth = true);

// ---- the terrain ----
// A heightmap with texture layers, read in place (a terrain's data or authored map data).
struct HeightfieldView {
    int resolution = 0;                 // samples per side
    Vector3 size{0.f};                  // metres in x, height of a normalized 1, metres in z
    Vector3 position{0.f};              // world corner of sample (0, 0)
    const float* heights = nullptr;     // resolution^2 normalized heights, row z after row z
    int alphamapResolution = 0;         // cells per side
    int layerCount = 0;
    const float* alphamaps = nullptr;   // (z * res + x) * layers + layer
    std::vector<Color> layerColors;     // one per layer
};

// The colour a texture layer is drawn in, by its name ("Sand", "Grass", "Rock", "Dirt", "Snow");
// any other name gives a neutral grey.
Color TerrainLayerColor(std::string_view layerName);

// The ground as one mesh in world space: a vertex per sample (every `step` samples), normals from
// the neighbours, colours from the layer weights under each vertex with a little variation.
// Too small or inconsistent data gives an empty mesh.
MeshPtr BuildTerrainMesh(const HeightfieldView& field, std::string name, int step = 1);

// ---- models ----
// Names of every built-in mesh ("Primitive/Cube" ... "Models/Building/Roof").
std::vector<std::string> BuiltinMeshNames();
// The built-in mesh of that name, built now; none for an unknown name.
MeshPtr MakeBuiltinMesh(std::string_view name);
// The model drawn for a terrain tree prototype ("Pine", "Oak", "Palm"; others get a pine).
std::string TreeModelName(std::string_view prototype);

} // namespace ew
