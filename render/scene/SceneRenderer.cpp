/*
 * Turns a gathered frame into OpenGL calls, with all instances of the frame packed into one shared
 * buffer that each batch reads from its own offset. Init has to succeed before Draw, and both,
 * like the destructor, need the GL context current. Draw clears, paints the sky, fills the
 * instance buffer, sets the camera, light and fog values, then walks the batches, asking Upload
 * for each mesh's vertex array. The mesh cache is keyed by address and holds weak references, so
 * it never keeps a mesh alive; stale entries go when their address is met again or in a periodic
 * sweep.
 */
#include "render/scene/SceneRenderer.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <cstddef>
#include <string>

namespace ew::render {
namespace {

constexpr GLuint kInstanceFirstAttribute = 3; // model matrix columns 3..6, tint 7

// Aims the instance attributes of the bound vertex array at one batch's slice of the buffer bound
// to GL_ARRAY_BUFFER, since glVertexAttribPointer captures that buffer. A matrix attribute takes
// four locations, one per column. With 80-byte entries (64 for the matrix, 16 for the colour),
// firstInstance 3 gives base 240, so column 2 starts at byte 272 and the colour at 304.
void PointInstanceAttributes(size_t firstInstance) {
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    const size_t base = firstInstance * sizeof(InstanceData);
    for (GLuint c = 0; c < 4; ++c) {
        glVertexAttribPointer(kInstanceFirstAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(InstanceData, model) + c * sizeof(Vector4)));
    }
    glVertexAttribPointer(kInstanceFirstAttribute + 4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(InstanceData, color)));
}

} // namespace

SceneRenderer::~SceneRenderer() {
    for (auto& [key, gpu] : m_Meshes) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vertices);
        glDeleteBuffers(1, &gpu.indices);
    }
    if (m_Instances) glDeleteBuffers(1, &m_Instances);
    if (m_EmptyVao) glDeleteVertexArrays(1, &m_EmptyVao);
}

// Both programs are built before any buffer is generated, so a failed build leaves the two names
// at zero and the destructor skips them.
bool SceneRenderer::Init(Log& log, GlDialect dialect) {
    if (!m_Scene.Build(log, "scene", dialect, shaders::kSceneVertex, shaders::kSceneFragment)) return false;
    if (!m_Sky.Build(log, "sky", dialect, shaders::kSkyVertex, shaders::kSkyFragment)) return false;
    glGenVertexArrays(1, &m_EmptyVao);
    glGenBuffers(1, &m_Instances);
    return true;
}

// Returns the GPU copy of a mesh, creating it on a miss. The reference stays valid while other
// meshes are added, because map nodes do not move, but not past the erasure of its own entry.
SceneRenderer::GpuMesh& SceneRenderer::Upload(const MeshPtr& mesh) {
    auto it = m_Meshes.find(mesh.get());
    // The address alone does not prove identity: an expired weak reference means the old mesh is
    // gone and its buffers hold another mesh's data.
    if (it != m_Meshes.end() && !it->second.mesh.expired()) return it->second;
    if (it != m_Meshes.end()) { // a new mesh at the address of a freed one
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vertices);
        glDeleteBuffers(1, &it->second.indices);
        m_Meshes.erase(it);
    }
    GpuMesh gpu;
    gpu.mesh = mesh;
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Vertices().size() * sizeof(MeshVertex)), mesh->Vertices().data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    glGenBuffers(1, &gpu.indices);
    // The vertex array records the element buffer binding, so this must happen while it is bound;
    // draws then need no index binding of their own.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Indices().size() * sizeof(uint32_t)), mesh->Indices().data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_Instances);
    for (GLuint a = kInstanceFirstAttribute; a < kInstanceFirstAttribute + 5; ++a) {
        glEnableVertexAttribArray(a);
        // Divisor 1 advances these attributes once per instance instead of once per vertex.
        glVertexAttribDivisor(a, 1);
    }
    PointInstanceAttributes(0);
    glBindVertexArray(0);
    return m_Meshes.emplace(mesh.get(), gpu).first->second;
}

void SceneRenderer::FreeUnused() {
    for (auto it = m_Meshes.begin(); it != m_Meshes.end();) {
        if (it->second.mesh.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vertices);
            glDeleteBuffers(1, &it->second.indices);
            it = m_Meshes.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::DrawSky(const SceneFrame& frame) {
    m_Sky.Use();
    m_Sky.Set("uInverseViewProjection", glm::inverse(frame.viewProjection));
    m_Sky.Set("uCameraPosition", frame.cameraPosition);
    m_Sky.Set("uZenith", frame.sky.zenith);
    m_Sky.Set("uHorizon", frame.sky.horizon);
    m_Sky.Set("uGround", frame.sky.ground);
    m_Sky.Set("uSunDirection", frame.sky.sunDirection);
    m_Sky.Set("uSunColor", frame.sky.sunColor);
    m_Sky.Set("uMoonDirection", frame.sky.moonDirection);
    m_Sky.Set("uMoonColor", frame.sky.moonColor);
    m_Sky.Set("uStars", frame.sky.stars);
    // The sky leaves depth as cleared, so whatever is drawn later covers it. The depth test stays
    // off until Draw enables it for the batches.
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    // The draw reads no vertex attributes, yet core profiles still require a bound vertex array.
    glBindVertexArray(m_EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_DrawCalls;
    glDepthMask(GL_TRUE);
}

void SceneRenderer::Draw(const SceneFrame& frame) {
    m_DrawCalls = 0;
    glViewport(0, 0, frame.viewport.x, frame.viewport.y);
    // Scissoring and the depth mask both limit glClear, so they are reset first; otherwise state
    // left by another pass could leave old pixels or depth behind.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(frame.clearColor.x, frame.clearColor.y, frame.clearColor.z, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera the frame is just the clear colour, and it does not count towards the
    // sweep.
    if (!frame.hasCamera) return;
    DrawSky(frame);

    // Every instance of the frame in one upload.
    size_t total = 0;
    for (auto& b : frame.batches) total += b.instances.size();
    glBindBuffer(GL_ARRAY_BUFFER, m_Instances);
    if (total > m_InstanceCapacity) {
        // Grows at least twofold to keep reallocations rare: from 100, a need of 120 gives 200 and
        // a need of 250 gives 250. The buffer name stays the same, so existing vertex arrays still
        // refer to it.
        m_InstanceCapacity = std::max<size_t>(total, m_InstanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_InstanceCapacity * sizeof(InstanceData)), nullptr, GL_STREAM_DRAW);
    }
    size_t at = 0;
    for (auto& b : frame.batches) {
        if (b.instances.empty()) continue;
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at * sizeof(InstanceData)),
                        static_cast<GLsizeiptr>(b.instances.size() * sizeof(InstanceData)), b.instances.data());
        at += b.instances.size();
    }

    m_Scene.Use();
    m_Scene.Set("uViewProjection", frame.viewProjection);
    m_Scene.Set("uCameraPosition", frame.cameraPosition);
    m_Scene.Set("uAmbient", frame.ambient);
    m_Scene.Set("uDirectionalCount", static_cast<int>(frame.directional.size()));
    for (size_t i = 0; i < frame.directional.size(); ++i) {
        std::string index = "[" + std::to_string(i) + "]";
        m_Scene.Set(("uLightDirection" + index).c_str(), frame.directional[i].direction);
        m_Scene.Set(("uLightColor" + index).c_str(), frame.directional[i].color);
    }
    m_Scene.Set("uPointCount", static_cast<int>(frame.points.size()));
    for (size_t i = 0; i < frame.points.size(); ++i) {
        std::string index = "[" + std::to_string(i) + "]";
        m_Scene.Set(("uPointPosition" + index).c_str(), frame.points[i].position);
        m_Scene.Set(("uPointColor" + index).c_str(), frame.points[i].color);
        m_Scene.Set(("uPointRange" + index).c_str(), frame.points[i].range);
    }
    m_Scene.Set("uFogMode", frame.fogMode);
    m_Scene.Set("uFogColor", frame.fogColor);
    m_Scene.Set("uFogDensity", frame.fogDensity);
    m_Scene.Set("uFogStart", frame.fogStart);
    m_Scene.Set("uFogEnd", frame.fogEnd);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // the engine's meshes wind clockwise (left-handed)
    glDisable(GL_BLEND);
    // Counts instances in the same order and with the same skipping of empty batches as the upload
    // loop, so it matches where each batch's data was written.
    size_t first = 0;
    bool blending = false;
    for (auto& b : frame.batches) {
        if (b.instances.empty()) continue;
        // Switched on once and kept on for the rest of the loop, which relies on opaque batches
        // coming first. Transparent surfaces are still hidden by opaque ones but write no depth,
        // so they do not hide each other.
        if (b.transparent && !blending) {
            blending = true;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        GpuMesh& gpu = Upload(b.mesh);
        const SubMesh& sub = b.mesh->SubMeshes()[static_cast<size_t>(b.subMesh)];
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_Instances);
        // Repeated for every batch because the mesh's vertex array keeps the offset of its last
        // draw.
        PointInstanceAttributes(first);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(static_cast<size_t>(sub.firstIndex) * sizeof(uint32_t)),
                                static_cast<GLsizei>(b.instances.size()));
        ++m_DrawCalls;
        first += b.instances.size();
    }
    glBindVertexArray(0);
    // Restores the state the loop may have changed, so later passes do not inherit it.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (++m_FramesSinceSweep >= 300) {
        m_FramesSinceSweep = 0;
        FreeUnused();
    }
}

} // namespace ew::render
