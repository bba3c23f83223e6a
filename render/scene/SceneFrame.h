#pragma once
// What one frame of the 3D view draws, gathered from a scene without touching OpenGL: the main
// camera's matrices, the lights, fog and sky of the render settings, and the visible meshes
// grouped by mesh and sub-mesh with one entry per instance. Culling drops what lies beyond the
// camera's far plane (the "draw_distance" setting acts on it) or outside its view; the render
// settings' texture detail ("tex_quality") sets how finely the ground's layers are painted.
#include "engine/core/App.h"
#include "engine/math/Color.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Mesh.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ew {
class Scene;
class MeshLibrary;
class Terrain;
class TerrainData;
} // namespace ew

namespace ew::render {

struct InstanceData {
    Matrix4 model{1.f};
    // Below 1 alpha blends; above 1 (a renderer colour of alpha 2, a spark) the instance glows:
    // it is drawn in its own colour, unlit.
    Color color = Color::white;
};

struct DrawBatch {
    MeshPtr mesh;
    int subMesh = 0;
    bool transparent = false;
    std::vector<InstanceData> instances;
};

struct DirectionalLightData {
    Vector3 direction{0.f, -1.f, 0.f}; // where the light travels
    Vector3 color{1.f};                // colour times intensity
    bool moon = false;                 // drawn as the moon in the sky
};

struct PointLightData {
    Vector3 position{0.f};
    Vector3 color{1.f};
    float range = 10.f;
};

struct SkyData {
    Vector3 zenith{0.32f, 0.55f, 0.86f};
    Vector3 horizon{0.72f, 0.83f, 0.93f};
    Vector3 ground{0.35f, 0.38f, 0.42f};
    float stars = 0.f;
    Vector3 sunDirection{0.f, -1.f, 0.f};
    Vector3 sunColor{0.f};
    Vector3 moonDirection{0.f, -1.f, 0.f};
    Vector3 moonColor{0.f};
};

struct SceneStats {
    int renderers = 0;         // visible renderers looked at
    int instances = 0;         // sub-mesh instances kept
    int culledByDistance = 0;  // renderers beyond the far plane
    int culledByView = 0;      // renderers outside the view
    int missingMeshes = 0;     // renderers naming no known mesh
    int terrains = 0;          // terrains drawn
    int trees = 0;             // terrain trees kept
    int culledTrees = 0;       // beyond the terrain's tree distance or the far plane, or out of view
    int particles = 0;         // particles of playing effects
};

struct SceneFrame {
    static constexpr int kMaxDirectional = 4;
    static constexpr int kMaxPoint = 4;

    bool hasCamera = false;
    Vector2Int viewport{1, 1};
    Matrix4 view{1.f}, projection{1.f}, viewProjection{1.f};
    Vector3 cameraPosition{0.f};
    float farPlane = 1000.f;
    Vector3 ambient{0.2f};
    std::vector<DirectionalLightData> directional;
    std::vector<PointLightData> points;
    int fogMode = 0; // 0 none, then as FogMode
    Vector3 fogColor{0.5f};
    float fogDensity = 0.f, fogStart = 0.f, fogEnd = 300.f;
    Vector3 clearColor{0.f};
    SkyData sky;
    std::vector<DrawBatch> batches; // opaque ones first, then transparent ones
    SceneStats stats;
};

// Gathers frames. Particle effects, until they have authored looks, draw as a spray of small
// glowing cubes rising from their object while they play: a burst for one-shots, a steady
// stream for looping ones. Terrains are drawn from their data: the ground as one mesh, built again when
// its heights, size or place change, and its trees as instances of the prototypes' models.
class SceneCollector {
public:
    // The active scene and the scene of objects that survive scene changes, seen through the
    // active scene's main camera. Without a main camera the frame has no camera and no batches.
    void Collect(App& app, Vector2Int viewport, SceneFrame& frame);

    // The ground mesh a terrain is drawn with now (built on first use).
    MeshPtr TerrainMesh(const Terrain& terrain);

private:
    struct TerrainCache {
        std::weak_ptr<TerrainData> data;
        uint64_t heightVersion = 0, treeVersion = ~0ull;
        Vector3 position{0.f};
        int layers = -1;
        int textureLevels = 0; // levels of detail dropped from the layer weights
        MeshPtr mesh;
        std::vector<Matrix4> treeModels;
        std::vector<std::string> treeMeshes; // per prototype
    };
    TerrainCache& CacheFor(const Terrain& terrain);
    void CollectTerrain(const Terrain& terrain, MeshLibrary& meshes, SceneFrame& frame);
    bool Visible(const Vector3& centre, float radius, SceneFrame& frame, float farPlane, int& culledByDistance, int& culledByView) const;
    void CollectScene(const Scene& scene, MeshLibrary& meshes, SceneFrame& frame);
    void CollectParticles(const Scene& scene, MeshLibrary& meshes, SceneFrame& frame);
    void Add(SceneFrame& frame, const MeshPtr& mesh, int subMesh, const Matrix4& model, const Color& color);

    std::map<std::pair<const Mesh*, int>, size_t> m_BatchIndex;
    std::map<const TerrainData*, TerrainCache> m_Terrains;
    Vector4 m_Planes[6];
    int m_TextureLevelsSkipped = 0; // the render settings' texture detail, this frame
};

} // namespace ew::render
