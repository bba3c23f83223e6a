#pragma once
// A linked shader program of the current GL context, built from the shared shader bodies for the
// context's dialect. Uniform locations are looked up once and kept.
#include "engine/base/Log.h"
#include "engine/math/MathTypes.h"
#include "render/gl/ShaderSource.h"

#include <epoxy/gl.h>

#include <map>
#include <string>
#include <string_view>

namespace ew::render {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False (with the compiler's or linker's words in the log) when it does not build.
    bool Build(Log& log, std::string_view name, GlDialect dialect, std::string_view vertexBody, std::string_view fragmentBody);
    bool Valid() const { return m_Program != 0; }
    void Use() const { glUseProgram(m_Program); }

    GLint Location(const char* uniform);
    void Set(const char* uniform, int value) { glUniform1i(Location(uniform), value); }
    void Set(const char* uniform, float value) { glUniform1f(Location(uniform), value); }
    void Set(const char* uniform, const Vector2& v) { glUniform2f(Location(uniform), v.x, v.y); }
    void Set(const char* uniform, const Vector3& v) { glUniform3f(Location(uniform), v.x, v.y, v.z); }
    void Set(const char* uniform, const Matrix4& m);

private:
    GLuint m_Program = 0;
    std::map<std::string, GLint, std::less<>> m_Locations;
};

} // namespace ew::render
