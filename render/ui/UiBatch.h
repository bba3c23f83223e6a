#pragma once
// Turns the interface's draw list (and the debug panels) into triangles for one pass over the
// 3D view, back to front: images as quads (filled, or drawn shapes standing in for sprites),
// texts laid out with the real font's metrics, each run in its own colour and size. Items under
// a clipping mask start a new command with that scissor box. No OpenGL here.
#include "engine/math/Color.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Shapes.h"
#include "engine/ui/DebugGui.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiService.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ew::render {

class Font;

// Until sprite images exist, a sprite's name picks a shape drawn in the shader: names with
// "Circle", "Knob" or "Dot" a disc, "Ring" a ring, "Round", "Button" or "Panel" a rounded
// rectangle; anything else (and no sprite) a plain rectangle.
enum class SpriteShape { Rect = 0, Circle = 2, Ring = 3, Rounded = 4 };
SpriteShape ShapeForSprite(std::string_view sprite);

struct UiVertex {
    Vector2 position{0.f}; // screen pixels, origin bottom-left
    Vector2 uv{0.f};
    Color color = Color::white;
    Vector4 shape{0.f};    // kind (0 solid, 1 glyph, 2.. shapes), shape parameter, radial fill, fill origin
    Vector2 size{0.f};     // pixel size of the shape's quad
};

struct UiDrawCommand {
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    std::optional<Rect> clip; // screen pixels
};

struct UiBatch {
    std::vector<UiVertex> vertices; // triangles
    std::vector<UiDrawCommand> commands;
    int images = 0, texts = 0, glyphs = 0;
    void Clear() { vertices.clear(); commands.clear(); images = texts = glyphs = 0; }
};

// A text box: its bottom-left corner on the screen and its local axes (screen pixels per unit).
struct TextBox {
    Vector2 origin{0.f};
    Vector2 xAxis{1.f, 0.f};
    Vector2 yAxis{0.f, 1.f};
    Vector2 size{0.f}; // in local units
};

struct TextOptions {
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.f;
};

class UiBatchBuilder {
public:
    explicit UiBatchBuilder(const Font* font) : m_Font(font) {}

    void AddDrawList(const std::vector<DrawItem>& items, UiBatch& out) const;
    // The debug panels, in their space (pixels from the top-left, y down).
    void AddDebugGui(const std::vector<GuiCommand>& commands, float screenHeight, UiBatch& out) const;

    void AddImage(const std::array<Vector2, 4>& corners, const Color& color, SpriteShape shape, Image::Type type,
                  Image::FillMethod fill, int fillOrigin, float fillAmount, UiBatch& out) const;
    void AddText(const std::vector<TextRun>& runs, const TextBox& box, const TextOptions& options, UiBatch& out) const;

    // Lines of runs as the font lays them out in a width (local units, `scale` pixels each).
    struct PlacedGlyph {
        uint32_t codepoint = 0;
        float x = 0.f;    // pen position on the line, local units
        float size = 14.f;
        size_t run = 0;
    };
    struct Line {
        std::vector<PlacedGlyph> glyphs;
        float width = 0.f;
        float maxSize = 0.f;
    };
    std::vector<Line> LayoutLines(const std::vector<TextRun>& runs, float width, float scale, bool wrap) const;

private:
    void SetClip(const std::optional<Rect>& clip, UiBatch& out) const;
    float AdvanceOf(uint32_t cp, float size, float scale, bool bold) const;

    const Font* m_Font;
};

} // namespace ew::render
