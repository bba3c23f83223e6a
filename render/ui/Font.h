#pragma once
// The interface's font: DejaVu Sans (regular and bold) rasterised by stb_truetype into one
// grey atlas at a few pixel sizes; a text is drawn from the nearest size at or above what it
// asks for, scaled. Measures and places glyphs without touching OpenGL.
#include "engine/base/Log.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ew::render {

// A glyph's rectangle relative to the pen on the baseline (y up, pixels) and its atlas corners.
struct GlyphQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
};

class Font {
public:
    static constexpr int kAtlasWidth = 2048;
    static constexpr int kAtlasHeight = 1024;

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The font files the client looks for, in order: EMBERWILD_FONT_DIR (if set), then the
    // Debian font folder, then the program's own assets folder.
    static std::vector<std::filesystem::path> SearchFolders();
    // False (logged) when no regular face can be read; bold falls back to regular.
    bool Load(Log& log, const std::vector<std::filesystem::path>& folders = SearchFolders());
    bool Loaded() const { return m_Loaded; }

    const std::vector<uint8_t>& Atlas() const { return m_Atlas; }

    // Horizontal advance of a character at a pixel size.
    float Advance(uint32_t codepoint, float pixelSize, bool bold) const;
    // False for a character with nothing to draw (a space); the advance is given either way.
    bool Glyph(uint32_t codepoint, float pixelSize, bool bold, GlyphQuad& quad, float& advance) const;
    float Ascent(float pixelSize) const { return m_Ascent * pixelSize; }
    float Descent(float pixelSize) const { return m_Descent * pixelSize; } // negative

private:
    struct Face;
    const Face& FaceFor(bool bold) const;

    bool m_Loaded = false;
    std::vector<uint8_t> m_Atlas;
    std::unique_ptr<Face> m_Regular, m_Bold;
    float m_Ascent = 0.8f, m_Descent = -0.2f; // per pixel of size
};

// Decodes one UTF-8 character at `at` and moves past it; broken bytes give U+FFFD one by one.
uint32_t NextCodepoint(const std::string& text, size_t& at);

} // namespace ew::render
