#pragma once
// Draws a SceneFrame with OpenGL: the sky first, then opaque batches, then transparent ones, each
// batch one instanced draw. Meshes are uploaded on first sight and freed once nothing uses them.
#include "engine/base/Log.h"
#include "render/gl/GlProgram.h"
#include "render/scene/SceneFrame.h"

#include <epoxy/gl.h>

#include <map>
#include <memory>

namespace ew::render {

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs the GL context current; false when a program does not build.
    bool Init(Log& log, GlDialect dialect);
    void Draw(const SceneFrame& frame);
    int UploadedMeshes() const { return static_cast<int>(m_Meshes.size()); }
    int DrawCalls() const { return m_DrawCalls; }

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> mesh;
        GLuint vao = 0, vertices = 0, indices = 0;
    };
    GpuMesh& Upload(const MeshPtr& mesh);
    void FreeUnused();
    void DrawSky(const SceneFrame& frame);

    GlProgram m_Scene, m_Sky;
    GLuint m_EmptyVao = 0;
    GLuint m_Instances = 0;
    size_t m_InstanceCapacity = 0;
    std::map<const Mesh*, GpuMesh> m_Meshes;
    int m_FramesSinceSweep = 0;
    int m_DrawCalls = 0;
};

} // namespace ew::render
