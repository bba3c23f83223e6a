#pragma once
// Draws a UiBatch over the 3D view: blended, no depth, one draw per scissor change.
#include "engine/base/Log.h"
#include "render/gl/GlProgram.h"
#include "render/ui/UiBatch.h"

#include <epoxy/gl.h>

namespace ew::render {

class Font;

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Needs the GL context current; the font's atlas is uploaded once (an unloaded font leaves
    // texts out).
    bool Init(Log& log, GlDialect dialect, const Font& font);
    void Draw(const UiBatch& batch, Vector2Int screen);
    int DrawCalls() const { return m_DrawCalls; }

private:
    GlProgram m_Program;
    GLuint m_Vao = 0, m_Buffer = 0, m_Atlas = 0;
    size_t m_Capacity = 0;
    int m_DrawCalls = 0;
};

} // namespace ew::render
