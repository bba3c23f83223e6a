#pragma once
// Draws a mesh with shared materials. Per-object colours (a building preview tinted green or
// red) override a material's colour for this renderer alone, leaving the shared material as is.
// It draws while its component is active and enabled.
#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <optional>
#include <string>
#include <vector>

namespace ew {

class Renderer : public Component {
public:
    Renderer() = default;
    explicit Renderer(std::string mesh, std::vector<MaterialPtr> materials = {})
        : m_Mesh(std::move(mesh)), m_Materials(std::move(materials)) {}

    const std::string& Mesh() const { return m_Mesh; }
    void SetMesh(std::string mesh) { m_Mesh = std::move(mesh); }

    int MaterialCount() const { return static_cast<int>(m_Materials.size()); }
    // None past the end.
    const MaterialPtr& SharedMaterial(int index = 0) const;
    const std::vector<MaterialPtr>& SharedMaterials() const { return m_Materials; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials);

    // This renderer's colour for material slot `index`: its own when set, else the material's,
    // else white.
    Color GetColor(int index = 0) const;
    // Slots past the end are logged and ignored.
    void SetColor(const Color& color, int index = 0);
    void ClearColor(int index = 0);
    bool HasOwnColor(int index = 0) const;

    bool IsVisible() const { return IsActiveAndEnabled(); }

private:
    std::string m_Mesh;
    std::vector<MaterialPtr> m_Materials;
    std::vector<std::optional<Color>> m_Colors; // per slot
};

} // namespace ew
