#pragma once
// The device's meshes by name, as renderers name them: meshes registered by content (the
// terrain's, a scene's own) and the built-in generated ones, made on first use and kept.
#include "engine/core/App.h"
#include "engine/render/Mesh.h"

#include <map>
#include <string>
#include <string_view>

namespace ew {

class MeshLibrary : public AppService {
public:
    explicit MeshLibrary(App& app) : m_App(app) {}
    // The device's library, added on first use.
    static MeshLibrary& Of(App& app);

    // Replaces a mesh of the same name; none removes it.
    void Register(std::string name, MeshPtr mesh);
    // The registered mesh, else the built-in one of that name; none (logged once per name) otherwise.
    MeshPtr Find(std::string_view name);
    bool Has(std::string_view name) const { return m_Meshes.count(std::string(name)) > 0; }

private:
    App& m_App;
    std::map<std::string, MeshPtr, std::less<>> m_Meshes;
    std::map<std::string, bool, std::less<>> m_Missing;
};

} // namespace ew
