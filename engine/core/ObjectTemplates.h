#pragma once
// Object templates: builder functions registered by resource path ("Pickups/Axe"). Instantiating one
// builds its object tree with the authored components and field values, then wakes it up.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace ew {

class SceneObject;

using TemplateBuilder = std::function<void(SceneObject& root)>;

struct ObjectTemplate {
    std::string path;
    std::string name; // last part of the path; the name of every instance
    TemplateBuilder build;
};

class ObjectTemplates {
public:
    void Register(std::string path, TemplateBuilder builder);
    // None when nothing is registered at that path.
    const ObjectTemplate* Load(std::string_view path) const;
    bool Has(std::string_view path) const { return Load(path) != nullptr; }

private:
    std::map<std::string, ObjectTemplate, std::less<>> m_Templates;
};

} // namespace ew
