/*
 * Turns the active and persistent scenes into a SceneFrame: lights, fog and sky colours, camera
 * matrices, and batches of instances that share a mesh and submesh. Collect runs the whole path:
 * it settles the light and sky, derives the culling planes from the camera, then gathers terrain,
 * trees, renderers and particles, each tested by Visible and appended by Add. The planes, the
 * batch index and the skipped texture levels are members that Collect sets before the gathering
 * methods use them. Terrain meshes and tree matrices are cached between frames and rebuilt when
 * their source changes.
 */
#include "render/scene/SceneFrame.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace ew::render {
namespace {

Vector3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Rises from 0 at edge0 to 1 at edge1 with flat ends; the edges must differ. For a sun on the
// horizon, edges -0.15 and 0.25 and x 0 give t = 0.375 and a result of about 0.32.
float SmoothStep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// The six planes of a view, each facing inwards, from its clip matrix.
void ExtractPlanes(const Matrix4& m, Vector4 (&planes)[6]) {
    Vector4 row[4];
    // glm stores columns, so m[c][r] is column c, row r, and a row has to be gathered across all
    // four columns.
    for (int r = 0; r < 4; ++r) row[r] = Vector4(m[0][r], m[1][r], m[2][r], m[3][r]);
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z. Each inequality
    // becomes a plane: w + x >= 0 is row 3 plus row 0. The z pair assumes OpenGL's depth range of
    // -w to w.
    planes[0] = row[3] + row[0];
    planes[1] = row[3] - row[0];
    planes[2] = row[3] + row[1];
    planes[3] = row[3] - row[1];
    planes[4] = row[3] + row[2];
    planes[5] = row[3] - row[2];
    // With unit normals the plane equation gives a true distance, which Visible compares with a
    // radius.
    for (auto& p : planes) p /= glm::length(Vector3(p));
}

// The terrain's layer weights with `levels` levels of detail dropped: each level halves the
// cells per side, a coarse cell taking the mean of the fine ones it covers.
std::vector<float> CoarserAlphamap(const std::vector<float>& alphas, int res, int layers, int levels, int& coarseRes) {
    const int block = 1 << levels;
    // Rounded up so that a remainder gets its own cell: 5 cells with one level dropped make blocks
    // of 2 and a coarse side of 3. It is set before the early return, since the caller needs it in
    // either case.
    coarseRes = (res + block - 1) / block;
    if (block == 1) return alphas;
    std::vector<float> coarse(static_cast<size_t>(coarseRes) * coarseRes * layers, 0.f);
    for (int cz = 0; cz < coarseRes; ++cz)
        for (int cx = 0; cx < coarseRes; ++cx) {
            const int x1 = std::min(res, (cx + 1) * block), z1 = std::min(res, (cz + 1) * block);
            // Blocks at the far edges may cover fewer cells. Dividing by the real count keeps them
            // true means; in the example of side 5 the last corner block holds a single cell.
            const float cells = static_cast<float>((x1 - cx * block) * (z1 - cz * block));
            float* out = &coarse[(static_cast<size_t>(cz) * coarseRes + cx) * layers];
            for (int z = cz * block; z < z1; ++z)
                for (int x = cx * block; x < x1; ++x)
                    for (int l = 0; l < layers; ++l) out[l] += alphas[(static_cast<size_t>(z) * res + x) * layers + l] / cells;
        }
    return coarse;
}

} // namespace

void SceneCollector::Collect(App& app, Vector2Int viewport, SceneFrame& frame) {
    // The caller's frame may be a used one, so the lists are emptied first. m_BatchIndex holds
    // positions in frame.batches and has to be cleared along with it.
    frame.batches.clear();
    frame.directional.clear();
    frame.points.clear();
    frame.stats = {};
    frame.viewport = glm::max(viewport, Vector2Int(1));
    m_BatchIndex.clear();

    Scene& active = app.Scenes().ActiveScene();
    Camera* camera = Camera::Main(active);
    frame.hasCamera = camera != nullptr;
    RenderSettings& settings = RenderSettings::Of(app);
    // Stored before any terrain is gathered, because CacheFor compares it with the level its mesh
    // was built for.
    m_TextureLevelsSkipped = settings.TextureLevelsSkipped();

    // Light and fog first: they also colour the sky when there is nothing else to see.
    Vector3 sunDirection{0.f, -1.f, 0.f};
    // Below any accepted intensity, so the first directional light that is not a moon becomes the
    // sun; a value still negative after the loop means there was none.
    float sunStrength = -1.f;
    frame.sky.sunColor = Vector3(0.f);
    frame.sky.moonColor = Vector3(0.f);
    std::vector<Light*> lights = active.FindComponents<Light>();
    for (Light* extra : app.Scenes().PersistentScene().FindComponents<Light>()) lights.push_back(extra);
    std::vector<PointLightData> points;
    for (Light* light : lights) {
        if (!light->IsOn() || light->Intensity() <= 0.f) continue;
        Vector3 color = Rgb(light->GetColor()) * light->Intensity();
        if (light->Type() == LightType::Directional) {
            DirectionalLightData d;
            d.direction = glm::normalize(light->GetTransform().Forward());
            d.color = color;
            std::string_view name = light->GetObject().Name();
            // A moon is told from a sun only by its object's name, so renaming the object changes
            // the sky.
            d.moon = name.find("Moon") != std::string_view::npos || name.find("moon") != std::string_view::npos;
            if (d.moon) {
                frame.sky.moonDirection = d.direction;
                frame.sky.moonColor = glm::min(Rgb(light->GetColor()) * 0.9f, Vector3(1.f));
            } else if (light->Intensity() > sunStrength) {
                sunStrength = light->Intensity();
                sunDirection = d.direction;
                frame.sky.sunDirection = d.direction;
                frame.sky.sunColor = glm::min(Rgb(light->GetColor()) * std::min(light->Intensity(), 1.f), Vector3(1.f));
            }
            if (static_cast<int>(frame.directional.size()) < SceneFrame::kMaxDirectional) frame.directional.push_back(d);
        } else {
            points.push_back({light->GetTransform().Position(), color, light->Range()});
        }
    }

    frame.ambient = Rgb(settings.AmbientLight()) * settings.AmbientIntensity();
    // Mode 0 stands for no fog, and the sky colours below test for it.
    frame.fogMode = settings.Fog() ? static_cast<int>(settings.GetFogMode()) : 0;
    frame.fogColor = Rgb(settings.FogColor());
    frame.fogDensity = settings.FogDensity();
    frame.fogStart = settings.FogStartDistance();
    frame.fogEnd = settings.FogEndDistance();

    // Day and night skies, mixed by the sky material's blend (0 day, 1 night) when there is one,
    // else by how high the sun stands.
    float day = sunStrength < 0.f ? 0.f : SmoothStep(-0.15f, 0.25f, -sunDirection.y);
    // The material's blend runs the other way from day: a blend of 0.25 gives a day of 0.75. It
    // replaces the value taken from the sun's height.
    if (settings.Skybox() && settings.Skybox()->HasProperty("_Blend")) day = 1.f - std::clamp(settings.SkyBlend(), 0.f, 1.f);
    if (frame.directional.empty() && !settings.Skybox()) day = 1.f; // a scene without lights is not night
    const Vector3 dayZenith{0.30f, 0.54f, 0.86f}, dayHorizon{0.74f, 0.85f, 0.95f};
    const Vector3 nightZenith{0.015f, 0.025f, 0.07f}, nightHorizon{0.07f, 0.09f, 0.16f};
    frame.sky.zenith = glm::mix(nightZenith, dayZenith, day);
    frame.sky.horizon = glm::mix(nightHorizon, dayHorizon, day);
    // The horizon leans three quarters towards the fog, so distant fogged ground fades into the
    // sky without a hard edge.
    if (frame.fogMode) frame.sky.horizon = glm::mix(frame.sky.horizon, frame.fogColor, 0.75f);
    // Below the horizon only the far sea, cut off by the far plane, is missing: it is all fog there.
    frame.sky.ground = frame.fogMode ? frame.fogColor : frame.sky.horizon * 0.6f;
    // Stars are gone from day 0.5 upwards; at day 0.25 they have strength 0.5 * 0.9 = 0.45.
    frame.sky.stars = std::clamp(1.f - day * 2.f, 0.f, 1.f) * 0.9f; // only once the dusk is over
    frame.clearColor = frame.sky.horizon;

    // Without a camera the frame still has its sky, fog and directional lights, but no batches or
    // point lights; its matrices keep whatever they held before.
    if (!camera) return;
    camera->SetPixelSize(frame.viewport.x, frame.viewport.y);
    frame.view = camera->WorldToCameraMatrix();
    frame.projection = camera->ProjectionMatrix();
    frame.viewProjection = frame.projection * frame.view;
    frame.cameraPosition = camera->GetTransform().Position();
    frame.farPlane = camera->FarClipPlane();
    ExtractPlanes(frame.viewProjection, m_Planes);

    // The nearest point lights that can reach what is drawn.
    std::erase_if(points, [&](const PointLightData& p) {
        // Drops lights whose whole reach lies beyond the far plane. With a far plane of 100, a
        // light 130 away with range 40 stays, since 130 - 40 = 90.
        return glm::distance(p.position, frame.cameraPosition) - p.range > frame.farPlane;
    });
    std::sort(points.begin(), points.end(), [&](const PointLightData& a, const PointLightData& b) {
        return glm::distance(a.position, frame.cameraPosition) < glm::distance(b.position, frame.cameraPosition);
    });
    // Cutting the list after the sort is what keeps the nearest lights.
    if (points.size() > SceneFrame::kMaxPoint) points.resize(SceneFrame::kMaxPoint);
    frame.points = std::move(points);

    MeshLibrary& meshes = MeshLibrary::Of(app);
    CollectScene(active, meshes, frame);
    CollectScene(app.Scenes().PersistentScene(), meshes, frame);
    CollectParticles(active, meshes, frame);
    CollectParticles(app.Scenes().PersistentScene(), meshes, frame);

    // Opaque batches go first, so transparent ones blend over a finished picture. This moves
    // batches, so the positions in m_BatchIndex no longer hold, and nothing may be added until the
    // next Collect clears it.
    std::stable_partition(frame.batches.begin(), frame.batches.end(), [](const DrawBatch& b) { return !b.transparent; });
    // Transparent instances back to front, so the nearer ones blend over the farther ones.
    for (auto& batch : frame.batches)
        if (batch.transparent)
            std::sort(batch.instances.begin(), batch.instances.end(), [&](const InstanceData& a, const InstanceData& b) {
                // Column 3 of a model matrix is its translation, so instances are ordered by their
                // origins.
                return glm::distance(Vector3(a.model[3]), frame.cameraPosition) > glm::distance(Vector3(b.model[3]), frame.cameraPosition);
            });
}

// Tests a bounding sphere, first by distance and then against each plane, and counts a rejection
// once under its cause. The distance limit is a parameter so that trees can use a shorter one than
// the camera's. A sphere just outside a corner of the view may still pass, which costs a draw but
// hides nothing.
bool SceneCollector::Visible(const Vector3& centre, float radius, SceneFrame& frame, float farPlane, int& culledByDistance,
                             int& culledByView) const {
    if (glm::distance(centre, frame.cameraPosition) - radius > farPlane) {
        ++culledByDistance;
        return false;
    }
    for (auto& p : m_Planes)
        if (glm::dot(Vector3(p), centre) + p.w < -radius) {
            ++culledByView;
            return false;
        }
    return true;
}

SceneCollector::TerrainCache& SceneCollector::CacheFor(const Terrain& terrain) {
    const TerrainData& data = terrain.Data();
    // Entries are keyed by the data's address, which a later terrain could reuse, so those whose
    // data is gone are removed before the lookup.
    std::erase_if(m_Terrains, [](auto& entry) { return entry.second.data.expired(); });
    TerrainCache& cache = m_Terrains[&data];
    const int layers = static_cast<int>(data.Layers().size());
    // A change in any of these inputs alters the mesh's shape, place or colours. A new entry has
    // no mesh and therefore always builds one.
    if (cache.data.lock() != terrain.SharedData() || !cache.mesh || cache.heightVersion != data.HeightVersion() ||
        cache.position != terrain.Position() || cache.layers != layers || cache.textureLevels != m_TextureLevelsSkipped) {
        cache.data = terrain.SharedData();
        cache.heightVersion = data.HeightVersion();
        cache.position = terrain.Position();
        cache.layers = layers;
        cache.textureLevels = m_TextureLevelsSkipped;
        // Tree matrices contain world positions, so a rebuilt terrain needs them again even if its
        // trees did not change; this value forces the mismatch tested below.
        cache.treeVersion = ~0ull;
        HeightfieldView view;
        view.resolution = data.HeightmapResolution();
        view.size = data.Size();
        view.position = terrain.Position();
        view.heights = data.NormalizedHeights().data();
        // Declared outside the block below because the view only points at these weights, and they
        // must live until BuildTerrainMesh has run.
        std::vector<float> alphas;
        const int res = data.AlphamapResolution();
        if (layers > 0 && res > 0) {
            alphas.resize(static_cast<size_t>(res) * res * layers);
            for (int z = 0; z < res; ++z)
                for (int x = 0; x < res; ++x)
                    for (int l = 0; l < layers; ++l) alphas[(static_cast<size_t>(z) * res + x) * layers + l] = data.GetAlpha(x, z, l);
            // The layer weights are the ground's texture: lower texture quality paints it coarser.
            alphas = CoarserAlphamap(alphas, res, layers, cache.textureLevels, view.alphamapResolution);
            view.layerCount = layers;
            view.alphamaps = alphas.data();
            for (auto& layer : data.Layers()) view.layerColors.push_back(TerrainLayerColor(layer.name));
        }
        cache.mesh = BuildTerrainMesh(view, "Terrain/" + terrain.GetObject().Name());
    }
    if (cache.treeVersion != data.TreeVersion()) {
        cache.treeVersion = data.TreeVersion();
        cache.treeModels.clear();
        for (int i = 0; i < data.TreeInstanceCount(); ++i) {
            const TreeInstance& t = data.TreeInstances()[static_cast<size_t>(i)];
            // Built as translation, rotation, scale, so a tree is scaled first, then turned about
            // its own trunk, then moved into place.
            Matrix4 m = glm::translate(Matrix4(1.f), terrain.TreeWorldPosition(i));
            m = glm::rotate(m, glm::radians(t.rotation), Vec3::up);
            cache.treeModels.push_back(glm::scale(m, Vector3(t.widthScale, t.heightScale, t.widthScale)));
        }
        cache.treeMeshes.clear();
        for (auto& p : data.TreePrototypes()) cache.treeMeshes.push_back(TreeModelName(p.name));
    }
    return cache;
}

// Shares the cache used for drawing, so a call may build the mesh when it is missing or out of
// date.
MeshPtr SceneCollector::TerrainMesh(const Terrain& terrain) { return CacheFor(terrain).mesh; }

void SceneCollector::CollectTerrain(const Terrain& terrain, MeshLibrary& meshes, SceneFrame& frame) {
    TerrainCache& cache = CacheFor(terrain);
    if (cache.mesh && !cache.mesh->SubMeshes().empty()) {
        int ignored = 0;
        Vector3 centre = cache.mesh->GetBounds().center;
        if (Visible(centre, cache.mesh->Radius(), frame, frame.farPlane, ignored, ignored)) {
            // The identity matrix, because the mesh was built with the terrain's position and
            // already stands in world space.
            Add(frame, cache.mesh, 0, Matrix4(1.f), Color::white);
            ++frame.stats.terrains;
        }
    }
    const TerrainData& data = terrain.Data();
    const float reach = std::min(frame.farPlane, terrain.TreeDistance());
    for (size_t i = 0; i < cache.treeModels.size(); ++i) {
        // Cached matrices and the data's trees share one index; CacheFor has just rebuilt the
        // matrices if the tree version moved.
        const TreeInstance& t = data.TreeInstances()[i];
        if (t.prototypeIndex < 0 || t.prototypeIndex >= static_cast<int>(cache.treeMeshes.size())) continue;
        if (t.widthScale <= 0.f || t.heightScale <= 0.f) continue; // felled
        MeshPtr mesh = meshes.Find(cache.treeMeshes[static_cast<size_t>(t.prototypeIndex)]);
        if (!mesh) continue;
        const Matrix4& model = cache.treeModels[i];
        Vector3 centre = Vector3(model * Vector4(mesh->GetBounds().center, 1.f));
        // The larger of the two scales keeps the whole tree inside its sphere.
        float radius = mesh->Radius() * std::max(t.widthScale, t.heightScale);
        // Both causes go to one counter, so culledTrees is their sum.
        if (!Visible(centre, radius, frame, reach, frame.stats.culledTrees, frame.stats.culledTrees)) continue;
        ++frame.stats.trees;
        // No two crowns quite the same green: a tint from the tree's number.
        uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B1u;
        h ^= h >> 15;
        // The low 16 bits map to 0.85 up to 1.15. Tree 0 hashes to 0 and gets 0.85. The index
        // alone decides, so a tree keeps its shade from frame to frame.
        float shade = 0.85f + 0.3f * static_cast<float>(h & 0xFFFF) / 65535.f;
        // Submesh 0 keeps its own colours; only the later ones take the tint.
        for (int s = 0; s < static_cast<int>(mesh->SubMeshes().size()); ++s)
            Add(frame, mesh, s, model, s == 0 ? Color::white : Color{shade, shade, shade * 0.92f});
    }
}

// No particle is stored between frames: each one's place, size and colour are worked out anew from
// its number and the effect's time.
void SceneCollector::CollectParticles(const Scene& scene, MeshLibrary& meshes, SceneFrame& frame) {
    constexpr int kCount = 14;
    MeshPtr cube;
    for (ParticleEffect* effect : scene.FindComponents<ParticleEffect>()) {
        if (!effect->IsPlaying()) continue;
        Vector3 origin = effect->GetTransform().Position();
        int ignored = 0;
        if (!Visible(origin, 3.f, frame, frame.farPlane, ignored, ignored)) continue;
        // Looked up at the first visible effect and then reused. Without the cube no effect can be
        // drawn, hence the return.
        if (!cube) cube = meshes.Find("Primitive/Cube");
        if (!cube) return;
        // The lower limit keeps the divisions by life below away from zero.
        const float life = effect->Loop() ? 1.2f : std::max(0.05f, effect->Duration());
        const float t = effect->Time();
        for (int i = 0; i < kCount; ++i) {
            // Numbered from 1, because a seed of 0 would stay 0 through every step of rnd.
            uint32_t h = static_cast<uint32_t>(i + 1) * 0x9E3779B1u;
            auto rnd = [&h] {
                h ^= h >> 13;
                h *= 0x5bd1e995u;
                h ^= h >> 15;
                return static_cast<float>(h & 0xFFFF) / 65535.f;
            };
            // A looping effect spreads its particles evenly over the cycle: at half a life,
            // particle 7 of 14 has 0.5 + 0.5 = 1, which wraps to 0, and starts again. Otherwise
            // they all leave together, and the burst ends when the time reaches life.
            float phase = effect->Loop() ? std::fmod(t / life + static_cast<float>(i) / kCount, 1.f) : t / life;
            if (phase < 0.f || phase >= 1.f) continue;
            // Each call to rnd advances the seed, so the order of these three decides which value
            // each gets.
            float angle = rnd() * 6.2831853f, spread = 0.2f + 0.6f * rnd(), speed = 0.8f + 1.2f * rnd();
            // Always upwards: the sideways part is at most 0.8 against 1 up, about 39 degrees from
            // vertical.
            Vector3 dir = glm::normalize(Vector3(std::cos(angle) * spread, 1.f, std::sin(angle) * spread));
            float age = phase * life;
            Vector3 at = origin + dir * speed * age;
            float size = 0.12f * (1.f - phase) + 0.02f;
            Color hot{1.f, 0.85f, 0.35f}, cool{0.9f, 0.3f, 0.08f};
            Matrix4 model = glm::scale(glm::translate(Matrix4(1.f), at), Vector3(size));
            Color glow = Lerp(hot, cool, phase);
            glow.a = 2.f; // glowing: drawn unlit
            Add(frame, cube, 0, model, glow);
            ++frame.stats.particles;
        }
    }
}

void SceneCollector::CollectScene(const Scene& scene, MeshLibrary& meshes, SceneFrame& frame) {
    for (Terrain* terrain : scene.FindComponents<Terrain>())
        if (terrain->IsActiveAndEnabled()) CollectTerrain(*terrain, meshes, frame);
    for (Renderer* renderer : scene.FindComponents<Renderer>()) {
        if (!renderer->IsVisible() || renderer->Mesh().empty()) continue;
        // Counted before the mesh lookup and the culling, so the number includes missing and
        // culled renderers.
        ++frame.stats.renderers;
        MeshPtr mesh = meshes.Find(renderer->Mesh());
        if (!mesh || mesh->SubMeshes().empty()) {
            ++frame.stats.missingMeshes;
            continue;
        }
        Matrix4 model = renderer->GetTransform().LocalToWorldMatrix();
        Vector3 centre = Vector3(model * Vector4(mesh->GetBounds().center, 1.f));
        // The lengths of the first three columns are the axis scales. The largest is used so the
        // sphere still covers a stretched mesh: scales 1, 3 and 2 turn a radius of 0.5 into 1.5.
        float scale = std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])), glm::length(Vector3(model[2]))});
        float radius = mesh->Radius() * scale;
        if (!Visible(centre, radius, frame, frame.farPlane, frame.stats.culledByDistance, frame.stats.culledByView)) continue;
        for (int s = 0; s < static_cast<int>(mesh->SubMeshes().size()); ++s) Add(frame, mesh, s, model, renderer->GetColor(s));
    }
}

void SceneCollector::Add(SceneFrame& frame, const MeshPtr& mesh, int subMesh, const Matrix4& model, const Color& color) {
    bool transparent = color.a < 0.999f;
    // Transparent instances get negative keys, so they never share a batch with opaque ones of the
    // same submesh: 0 becomes -1 and 2 becomes -3.
    auto key = std::make_pair(mesh.get(), transparent ? -1 - subMesh : subMesh);
    auto it = m_BatchIndex.find(key);
    if (it == m_BatchIndex.end()) {
        // The batch count before the push is the new batch's position, so the index entry has to
        // be made first.
        it = m_BatchIndex.emplace(key, frame.batches.size()).first;
        frame.batches.push_back({mesh, subMesh, transparent, {}});
    }
    frame.batches[it->second].instances.push_back({model, color});
    ++frame.stats.instances;
}

} // namespace ew::render
