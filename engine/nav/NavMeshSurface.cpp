/*
 * Turns the triangles its source callback gathers into the device's one shared mesh, and remembers
 * the generation that came out, so that its destruction can tell its own mesh from a later one.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavMeshService.h"

namespace ew {

bool NavMeshSurface::Build() {
    if (!m_Source) {
        GetLog().Warning("[NavMesh] - '{}' has no geometry to build from.", GetObject().Name());
        return false;
    }
    NavMeshGeometry geometry;
    m_Source(GetScene(), geometry);
    auto& nav = NavMeshService::Of(GetApp());
    bool built = nav.Build(geometry, m_Settings);
    // Zero claims no mesh, so a failed rebuild also gives up the claim from an earlier success.
    m_BuiltGeneration = built ? nav.Generation() : 0;
    return built;
}

void NavMeshSurface::OnDestroy() {
    auto* nav = GetApp().Service<NavMeshService>();
    // Only the mesh this surface built; a newer one belongs to someone else.
    if (nav && m_BuiltGeneration != 0 && nav->Generation() == m_BuiltGeneration) nav->Clear();
}

} // namespace ew
