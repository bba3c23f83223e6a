/*
 * Compiles a vertex and a fragment shader, links them into a program and sets its uniforms by
 * name. Build compiles both before it checks either, so one call logs the errors of both stages,
 * and it replaces the program held only after a successful link. The Set methods write to the
 * program in use, so Use has to come first.
 */
#include "render/gl/GlProgram.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <string>

namespace ew::render {
namespace {

// The driver's message about a shader or a program, read with that object's pair of calls.
std::string InfoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter, PFNGLGETSHADERINFOLOGPROC getLog) {
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return "(the driver gave no message)";
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    getLog(object, length, &written, text.data());
    // The length asked for counts the closing zero and `written` does not, so the text is cut back
    // to what was really written.
    text.resize(static_cast<size_t>(std::clamp<GLsizei>(written, 0, length)));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Returns 0 on failure, which GL never gives to a real shader, and leaves no shader object behind.
GLuint Compile(Log& log, std::string_view name, GLenum stage, const std::string& source) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log.Error("[Render] - The {0} shader of '{1}' does not compile: {2}", stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                  name, InfoLog(shader, glGetShaderiv, glGetShaderInfoLog));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GlProgram::~GlProgram() {
    if (m_Program) glDeleteProgram(m_Program);
}

bool GlProgram::Build(Log& log, std::string_view name, GlDialect dialect, std::string_view vertexBody,
                      std::string_view fragmentBody) {
    GLuint vs = Compile(log, name, GL_VERTEX_SHADER, ShaderSourceFor(dialect, ShaderStage::Vertex, vertexBody));
    GLuint fs = Compile(log, name, GL_FRAGMENT_SHADER, ShaderSourceFor(dialect, ShaderStage::Fragment, fragmentBody));
    if (!vs || !fs) {
        // One stage may have compiled while the other failed; the good one is released here.
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        log.Error("[Render] - The program '{0}' does not link: {1}", name, InfoLog(program, glGetProgramiv, glGetProgramInfoLog));
        glDeleteProgram(program);
        return false;
    }
    if (m_Program) glDeleteProgram(m_Program);
    m_Program = program;
    // Locations belong to one linked program, and the new one may number its uniforms differently.
    m_Locations.clear();
    return true;
}

GLint GlProgram::Location(const char* uniform) {
    auto it = m_Locations.find(std::string_view(uniform));
    if (it != m_Locations.end()) return it->second;
    GLint at = glGetUniformLocation(m_Program, uniform);
    // A name the program does not use gives -1, which is kept too; GL ignores values set at -1.
    m_Locations.emplace(uniform, at);
    return at;
}

// GLM stores matrices by column, as GL expects, so nothing is transposed.
void GlProgram::Set(const char* uniform, const Matrix4& m) { glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(m)); }

} // namespace ew::render
