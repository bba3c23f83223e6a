/*
 * Looks up colours, floats and textures in three separate maps, so one name may exist in several
 * kinds at once.
 */
#include "engine/render/Material.h"

namespace ew {

namespace {
// GetTexture returns a reference, so the empty answer needs an object that outlives the call.
const std::string kNoTexture;
}

Color Material::GetColor(std::string_view property) const {
    auto it = m_Colors.find(property);
    return it == m_Colors.end() ? Color::white : it->second;
}

float Material::GetFloat(std::string_view property) const {
    auto it = m_Floats.find(property);
    return it == m_Floats.end() ? 0.f : it->second;
}

bool Material::HasProperty(std::string_view property) const {
    return m_Colors.count(property) > 0 || m_Floats.count(property) > 0 || m_Textures.count(property) > 0;
}

const std::string& Material::GetTexture(std::string_view property) const {
    auto it = m_Textures.find(property);
    return it == m_Textures.end() ? kNoTexture : it->second;
}

} // namespace ew
