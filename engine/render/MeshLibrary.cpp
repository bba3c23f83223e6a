/*
 * Resolves mesh names through a cache: a registered mesh wins, otherwise a built-in is generated
 * and kept, and a failed name is remembered.
 */
#include "engine/render/MeshLibrary.h"

#include "engine/render/MeshShapes.h"

namespace ew {

MeshLibrary& MeshLibrary::Of(App& app) {
    if (auto* library = app.Service<MeshLibrary>()) return *library;
    return app.SetService(std::make_unique<MeshLibrary>(app));
}

void MeshLibrary::Register(std::string name, MeshPtr mesh) {
    // Forgets an earlier miss, so Find tries and warns afresh if the mesh is removed later.
    m_Missing.erase(name);
    if (!mesh) {
        m_Meshes.erase(name);
        return;
    }
    m_Meshes[std::move(name)] = std::move(mesh);
}

MeshPtr MeshLibrary::Find(std::string_view name) {
    if (auto it = m_Meshes.find(name); it != m_Meshes.end()) return it->second;
    if (m_Missing.count(name)) return nullptr;
    // Removing a mesh that replaced a built-in therefore brings the built-in back.
    if (MeshPtr mesh = MakeBuiltinMesh(name)) {
        m_Meshes.emplace(std::string(name), mesh);
        return mesh;
    }
    m_App.GetLog().Warning("[MeshLibrary] - No mesh named '" + std::string(name) + "'; its renderers draw nothing.");
    m_Missing.emplace(std::string(name), true);
    return nullptr;
}

} // namespace ew
