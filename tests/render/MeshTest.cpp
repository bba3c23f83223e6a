// Generated meshes: closed shapes face outwards, every built-in model is well formed, the
// terrain follows its heightmap and layers, and the library hands out what was registered.
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshShapes.h"
#include "testkit/TestDevice.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace ew {
namespace {

// Every triangle's winding normal points away from the given centre (true for convex shapes).
int InwardTriangles(const Mesh& mesh, const Vector3& centre) {
    int inward = 0;
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vector3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        Vector3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, (a + b + c) / 3.f - centre) <= 0.f) ++inward;
    }
    return inward;
}

TEST(MeshTest, ClosedPrimitivesFaceOutwardsWithUnitNormals) {
    struct Case { const char* name; Vector3 extents; };
    const Case cases[] = {{"Primitive/Cube", {0.5f, 0.5f, 0.5f}},
                          {"Primitive/Sphere", {0.5f, 0.5f, 0.5f}},
                          {"Primitive/Cylinder", {0.5f, 1.f, 0.5f}},
                          {"Primitive/Capsule", {0.5f, 1.f, 0.5f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr mesh = MakeBuiltinMesh(c.name);
        ASSERT_TRUE(mesh);
        EXPECT_GT(mesh->TriangleCount(), 8);
        EXPECT_EQ(InwardTriangles(*mesh, Vector3(0.f)), 0);
        for (auto& v : mesh->Vertices()) EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
        EXPECT_NEAR(mesh->GetBounds().extents.x, c.extents.x, 1e-3f);
        EXPECT_NEAR(mesh->GetBounds().extents.y, c.extents.y, 1e-3f);
        EXPECT_NEAR(glm::length(mesh->GetBounds().center), 0.f, 1e-3f);
    }
}

TEST(MeshTest, EveryBuiltinModelIsWellFormed) {
    for (const std::string& name : BuiltinMeshNames()) {
        SCOPED_TRACE(name);
        MeshPtr mesh = MakeBuiltinMesh(name);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->Name(), name);
        ASSERT_FALSE(mesh->SubMeshes().empty());
        uint32_t covered = 0;
        for (auto& s : mesh->SubMeshes()) {
            EXPECT_EQ(s.firstIndex, covered); // sub-meshes tile the index list in order
            EXPECT_EQ(s.indexCount % 3, 0u);
            covered += s.indexCount;
        }
        EXPECT_EQ(covered, mesh->Indices().size());
        for (uint32_t i : mesh->Indices()) ASSERT_LT(i, mesh->Vertices().size());
        EXPECT_GT(mesh->Radius(), 0.f);
    }
    EXPECT_FALSE(MakeBuiltinMesh("Models/Nothing"));
    EXPECT_FALSE(MakeBuiltinMesh("Models/Building/Nothing"));
}

TEST(MeshTest, TreesHaveATrunkAndACrownToColourApartAndStandOnTheirOrigin) {
    for (const char* prototype : {"Pine", "Oak", "Palm"}) {
        SCOPED_TRACE(prototype);
        MeshPtr tree = MakeBuiltinMesh(TreeModelName(prototype));
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->SubMeshes().size(), 2u);
        EXPECT_NEAR(tree->GetBounds().Min().y, 0.f, 0.05f);
        EXPECT_GT(tree->GetBounds().Max().y, 4.f);
    }
    EXPECT_EQ(TreeModelName("Birch"), "Models/Tree/Pine");
}

TEST(MeshTest, AppendKeepsFacesOutwardUnderAMirror) {
    Mesh mirrored("Mirrored");
    mirrored.Append(*MakeCubeMesh(), glm::scale(Matrix4(1.f), Vector3(-2.f, 1.f, 1.f)));
    mirrored.Finish();
    EXPECT_EQ(InwardTriangles(mirrored, Vector3(0.f)), 0);
    EXPECT_NEAR(mirrored.GetBounds().extents.x, 1.f, 1e-4f);
    for (auto& v : mirrored.Vertices()) EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
}

// A 3 x 3 heightmap over 20 x 20 m, 10 m high, with a sand layer on the left cells and grass on
// the right ones.
struct SmallField {
    std::vector<float> heights{0.f, 0.f, 0.f, 0.f, 0.5f, 0.f, 0.f, 0.f, 1.f};
    std::vector<float> alpha{1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f}; // 2 x 2 cells, 2 layers
    HeightfieldView View() {
        HeightfieldView v;
        v.resolution = 3;
        v.size = {20.f, 10.f, 20.f};
        v.position = {100.f, 5.f, 200.f};
        v.heights = heights.data();
        v.alphamapResolution = 2;
        v.layerCount = 2;
        v.alphamaps = alpha.data();
        v.layerColors = {TerrainLayerColor("Sand"), TerrainLayerColor("Grass")};
        return v;
    }
};

TEST(MeshTest, TerrainFollowsItsHeightmapAndFacesUp) {
    SmallField field;
    MeshPtr mesh = BuildTerrainMesh(field.View(), "Terrain/Test");
    ASSERT_EQ(mesh->Vertices().size(), 9u);
    EXPECT_EQ(mesh->TriangleCount(), 8);
    EXPECT_EQ(mesh->Vertices()[4].position, Vector3(110.f, 10.f, 210.f)); // the middle sample, half height
    EXPECT_EQ(mesh->Vertices()[8].position, Vector3(120.f, 15.f, 220.f)); // the far corner, full height
    EXPECT_EQ(InwardTriangles(*mesh, Vector3(110.f, -1000.f, 210.f)), 0);
    for (auto& v : mesh->Vertices()) EXPECT_GT(v.normal.y, 0.f);
    // Slopes lean the normals away from the rise: the samples beside the hump look away from it.
    EXPECT_LT(mesh->Vertices()[1].normal.z, -0.1f);
    EXPECT_LT(mesh->Vertices()[3].normal.x, -0.1f);
    EXPECT_NEAR(mesh->Vertices()[0].normal.y, 1.f, 1e-5f);
}

TEST(MeshTest, TerrainIsColouredByTheLayerWeightsUnderEachVertex) {
    SmallField field;
    MeshPtr mesh = BuildTerrainMesh(field.View(), "Terrain/Test");
    Color sand = TerrainLayerColor("Sand"), grass = TerrainLayerColor("Grass");
    const Color left = mesh->Vertices()[0].color, right = mesh->Vertices()[2].color, middle = mesh->Vertices()[1].color;
    // Within the +-10% variation that stands in for texture.
    EXPECT_NEAR(left.r / sand.r, 1.f, 0.11f);
    EXPECT_NEAR(left.b / sand.b, 1.f, 0.11f);
    EXPECT_NEAR(right.r / grass.r, 1.f, 0.11f);
    EXPECT_NEAR(right.g / grass.g, 1.f, 0.11f);
    // Between a sand and a grass cell the colours blend.
    EXPECT_LT(middle.r, sand.r * 1.1f);
    EXPECT_GT(middle.r, grass.r * 0.9f);
}

TEST(MeshTest, TerrainStepsAndBadDataGiveSmallerOrEmptyMeshes) {
    std::vector<float> heights(17 * 17, 0.25f);
    HeightfieldView v;
    v.resolution = 17;
    v.size = {16.f, 4.f, 16.f};
    v.heights = heights.data();
    EXPECT_EQ(BuildTerrainMesh(v, "a")->Vertices().size(), 17u * 17u);
    EXPECT_EQ(BuildTerrainMesh(v, "b", 4)->Vertices().size(), 5u * 5u);
    EXPECT_NEAR(BuildTerrainMesh(v, "b", 4)->GetBounds().Max().x, 16.f, 1e-4f);

    HeightfieldView noHeights = v;
    noHeights.heights = nullptr;
    HeightfieldView tooSmall = v;
    tooSmall.resolution = 1;
    HeightfieldView flat = v;
    flat.size.x = 0.f;
    for (const auto& bad : {noHeights, tooSmall, flat}) {
        MeshPtr mesh = BuildTerrainMesh(bad, "bad");
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->TriangleCount(), 0);
        EXPECT_TRUE(mesh->SubMeshes().empty());
    }
    // Layers promised but not given colours: drawn unpainted rather than read past the end.
    HeightfieldView unpainted = v;
    std::vector<float> alpha(16 * 16 * 2, 0.5f);
    unpainted.alphamaps = alpha.data();
    unpainted.alphamapResolution = 16;
    unpainted.layerCount = 2;
    EXPECT_EQ(BuildTerrainMesh(unpainted, "c")->Vertices().size(), 17u * 17u);
}

TEST(MeshTest, LibraryGivesRegisteredMeshesBeforeBuiltinOnesAndLogsUnknownNamesOnce) {
    testkit::TestDevice device;
    MeshLibrary& library = MeshLibrary::Of(device.app);
    EXPECT_EQ(&MeshLibrary::Of(device.app), &library);
    MeshPtr cube = library.Find("Primitive/Cube");
    ASSERT_TRUE(cube);
    EXPECT_EQ(library.Find("Primitive/Cube"), cube); // built once, then kept

    auto own = std::make_shared<Mesh>("Mine");
    own->Finish();
    library.Register("Primitive/Cube", own);
    EXPECT_EQ(library.Find("Primitive/Cube").get(), own.get());
    library.Register("Primitive/Cube", nullptr);
    EXPECT_NE(library.Find("Primitive/Cube").get(), own.get()); // back to the built-in one

    EXPECT_FALSE(library.Find("Models/Unicorn"));
    EXPECT_FALSE(library.Find("Models/Unicorn"));
    EXPECT_EQ(device.log.Count("No mesh named 'Models/Unicorn'"), 1);
}

} // namespace
} // namespace ew
