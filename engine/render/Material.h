#pragma once
// Surface look shared by renderers: a main colour ("_Color"), a main texture ("_MainTex") and
// further named floats, colours and textures (by texture name). Shared materials are edited in
// place (the sky's "_Blend"); per-object colours go on the renderer instead.
#include "engine/math/Color.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ew {

class Material {
public:
    explicit Material(std::string name, Color color = Color::white) : m_Name(std::move(name)) { SetColor("_Color", color); }

    const std::string& Name() const { return m_Name; }

    Color GetColor() const { return GetColor("_Color"); }
    void SetColor(const Color& color) { SetColor("_Color", color); }
    // A missing entry reads as white / 0 / empty.
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const Color& color) { m_Colors[std::string(property)] = color; }
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value) { m_Floats[std::string(property)] = value; }
    bool HasProperty(std::string_view property) const;
    const std::string& MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::string texture) { SetTexture("_MainTex", std::move(texture)); }
    const std::string& GetTexture(std::string_view property) const;
    void SetTexture(std::string_view property, std::string texture) { m_Textures[std::string(property)] = std::move(texture); }

private:
    std::string m_Name;
    std::map<std::string, Color, std::less<>> m_Colors;
    std::map<std::string, float, std::less<>> m_Floats;
    std::map<std::string, std::string, std::less<>> m_Textures;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace ew
