/*
 * Keeps shared materials by slot with an optional colour beside each, which wins over the
 * material's colour and leaves the material itself unchanged.
 */
#include "engine/render/Renderer.h"

#include "engine/base/Log.h"
#include "engine/core/SceneObject.h"

namespace ew {

namespace {
// SharedMaterial returns a reference, so a bad index needs a null pointer that outlives the call.
const MaterialPtr kNoMaterial;
}

const MaterialPtr& Renderer::SharedMaterial(int index) const {
    return index >= 0 && index < MaterialCount() ? m_Materials[index] : kNoMaterial;
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    m_Materials = std::move(materials);
    // Own colours stay with their slot number, not their material: going from three materials to
    // two drops only the third colour.
    m_Colors.resize(m_Materials.size());
}

Color Renderer::GetColor(int index) const {
    if (index >= 0 && index < static_cast<int>(m_Colors.size()) && m_Colors[index]) return *m_Colors[index];
    const MaterialPtr& m = SharedMaterial(index);
    return m ? m->GetColor() : Color::white;
}

void Renderer::SetColor(const Color& color, int index) {
    if (index < 0 || index >= MaterialCount()) {
        GetLog().Warning("[Renderer] - '{}' has no material slot {}.", GetObject().Name(), index);
        return;
    }
    m_Colors.resize(m_Materials.size());
    m_Colors[index] = color;
}

void Renderer::ClearColor(int index) {
    if (index >= 0 && index < static_cast<int>(m_Colors.size())) m_Colors[index].reset();
}

bool Renderer::HasOwnColor(int index) const {
    return index >= 0 && index < static_cast<int>(m_Colors.size()) && m_Colors[index].has_value();
}

} // namespace ew
