#pragma once
// Builds the device's navigation mesh when its scene loads (when it wakes up, after the scene's
// builder has placed everything) and takes it away again with the scene.
#include "engine/core/Component.h"
#include "engine/nav/NavMeshGeometry.h"

#include <functional>

namespace ew {

class Scene;

class NavMeshSurface : public Component {
public:
    using GeometrySource = std::function<void(const Scene&, NavMeshGeometry&)>;

    explicit NavMeshSurface(NavMeshBuildSettings settings = {}, GeometrySource source = {})
        : m_Settings(settings), m_Source(std::move(source)) {}

    const NavMeshBuildSettings& Settings() const { return m_Settings; }
    void SetSettings(const NavMeshBuildSettings& settings) { m_Settings = settings; }
    // Where the triangles come from; without one the surface builds nothing.
    void SetGeometrySource(GeometrySource source) { m_Source = std::move(source); }

    // Gathers the geometry and builds the mesh now.
    bool Build();

protected:
    void Awake() override { Build(); }
    void OnDestroy() override;

private:
    NavMeshBuildSettings m_Settings;
    GeometrySource m_Source;
    uint32_t m_BuiltGeneration = 0;
};

} // namespace ew
