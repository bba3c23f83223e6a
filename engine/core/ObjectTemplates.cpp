/*
 * Stores object templates by path for lookup; registering a path again replaces its entry.
 */
#include "engine/core/ObjectTemplates.h"

namespace ew {

void ObjectTemplates::Register(std::string path, TemplateBuilder builder) {
    // Without a slash, npos + 1 wraps to 0 and the whole path becomes the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    m_Templates[path] = ObjectTemplate{path, std::move(name), std::move(builder)};
}

const ObjectTemplate* ObjectTemplates::Load(std::string_view path) const {
    auto it = m_Templates.find(path);
    return it == m_Templates.end() ? nullptr : &it->second;
}

} // namespace ew
