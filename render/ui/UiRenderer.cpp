/*
 * Draws a finished UiBatch with one shader program, one streaming vertex buffer and one atlas
 * texture. Init creates these and copies the font's atlas once, so the font should be loaded
 * before it, and Draw relies on Init having succeeded. Each Draw uploads the whole vertex list and
 * then issues one call per command that has vertices.
 */
#include "render/ui/UiRenderer.h"

#include "render/ui/Font.h"

#include <cmath>
#include <cstddef>

namespace ew::render {

// The GL context that owns these objects must still be current.
UiRenderer::~UiRenderer() {
    if (m_Buffer) glDeleteBuffers(1, &m_Buffer);
    if (m_Vao) glDeleteVertexArrays(1, &m_Vao);
    if (m_Atlas) glDeleteTextures(1, &m_Atlas);
}

bool UiRenderer::Init(Log& log, GlDialect dialect, const Font& font) {
    if (!m_Program.Build(log, "interface", dialect, shaders::kUiVertex, shaders::kUiFragment)) return false;
    glGenVertexArrays(1, &m_Vao);
    glBindVertexArray(m_Vao);
    glGenBuffers(1, &m_Buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    auto attribute = [&](GLuint index, GLint count, size_t offset) {
        glEnableVertexAttribArray(index);
        // The vertex array remembers the buffer bound at this moment, so m_Buffer has to be bound
        // first. Giving that buffer new storage later does not disturb the layout.
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attribute(0, 2, offsetof(UiVertex, position));
    attribute(1, 2, offsetof(UiVertex, uv));
    attribute(2, 4, offsetof(UiVertex, color));
    attribute(3, 4, offsetof(UiVertex, shape));
    attribute(4, 2, offsetof(UiVertex, size));
    glBindVertexArray(0);

    glGenTextures(1, &m_Atlas);
    glBindTexture(GL_TEXTURE_2D, m_Atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (font.Loaded())
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasWidth, Font::kAtlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE, font.Atlas().data());
    else {
        const unsigned char blank = 0;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &blank);
    }
    // No mipmaps are uploaded, and the default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void UiRenderer::Draw(const UiBatch& batch, Vector2Int screen) {
    m_DrawCalls = 0;
    if (batch.vertices.empty()) return;
    glBindVertexArray(m_Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    size_t bytes = batch.vertices.size() * sizeof(UiVertex);
    if (bytes > m_Capacity) {
        // At least doubles, so a slowly growing interface rarely reallocates: from 1000 bytes, a
        // need of 1100 gives 2000 and a need of 5000 gives 5000.
        m_Capacity = std::max(bytes, m_Capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch.vertices.data());

    m_Program.Use();
    m_Program.Set("uScreenSize", Vector2(screen));
    m_Program.Set("uAtlas", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_Atlas);
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage: 0.5 over an opaque 1 stays 1,
    // where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const UiDrawCommand& c : batch.commands) {
        if (c.vertexCount == 0) continue;
        if (c.clip) {
            glEnable(GL_SCISSOR_TEST);
            // Rounds outwards to keep partly covered pixels: 10.4 to 30.6 becomes x = 10 and width
            // 21. The width and height are held at zero because glScissor rejects negative ones.
            auto x = static_cast<GLint>(std::floor(c.clip->x)), y = static_cast<GLint>(std::floor(c.clip->y));
            glScissor(x, y, std::max(0, static_cast<GLsizei>(std::ceil(c.clip->xMax())) - x),
                      std::max(0, static_cast<GLsizei>(std::ceil(c.clip->yMax())) - y));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(c.firstVertex), static_cast<GLsizei>(c.vertexCount));
        ++m_DrawCalls;
    }
    // Scissor and blending are switched off again for later passes, while depth test and culling
    // stay disabled.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

} // namespace ew::render
