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

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ew::render {

class Font;

// Until sprite images exist, every sprite the interface names is drawn as one or two shapes in the
// shader, each tinted by the image's colour: names with "Ring" a ring; "Circle", "Knob" or "Dot" a
// disc; "Slot" an item slot (a dark see-through tile in a light frame); "Round", "Button" or "Panel"
// a rounded rectangle; "Bar" (and no sprite at all) a plain rectangle; "Icons/<item>" a tile in a
// colour of its own with the item's initials. Any other name is unknown: a plain rectangle in
// the image's colour, which for the default white is an opaque white box.
enum class SpriteShape { Rect = 0, Circle = 2, Ring = 3, Rounded = 4, Frame = 5 };

struct SpriteLayer {
    SpriteShape shape = SpriteShape::Rect;
    Color color = Color::white; // multiplied by the image's colour
    float inset = 0.f;          // of the smaller side, on every edge
};

struct SpriteLook {
    std::array<SpriteLayer, 2> layers{};
    int layerCount = 1;
    std::string label; // drawn over the layers
    bool known = true;
};

SpriteLook LookForSprite(std::string_view sprite);
// The shape of the sprite's first layer.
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
    std::vector<std::string> unknownSprites; // each name once
    void Clear() {
        vertices.clear();
        commands.clear();
        unknownSprites.clear();
        images = texts = glyphs = 0;
    }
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
    void AddSprite(const DrawItem& item, UiBatch& out) const;
    void SetClip(const std::optional<Rect>& clip, UiBatch& out) const;
    float AdvanceOf(uint32_t cp, float size, float scale, bool bold) const;

    const Font* m_Font;
};

} // namespace ew::render
