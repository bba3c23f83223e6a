/*
 * Flattens draw items and debug panels into one triangle list, cut into commands wherever the clip
 * box changes. AddDrawList sets the clip for an item and then goes through AddSprite to AddImage,
 * or to AddText, which places the glyphs that LayoutLines arranged; AddDebugGui feeds the same two
 * methods. All geometry ends in PushQuad, which extends the last command, so a command has to
 * exist before anything is pushed. Order in the list is paint order, since nothing here sorts.
 */
#include "render/ui/UiBatch.h"

#include "engine/ui/RectNode.h"
#include "render/ui/Font.h"

#include <algorithm>
#include <cmath>

namespace ew::render {
namespace {

bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Needs a command in out.commands. Corners and uv run in the same order, and the two triangles
// share the diagonal from bottom-left to top-right.
void PushQuad(UiBatch& out, const Vector2 (&p)[4], const Vector2 (&uv)[4], const Color& color, const Vector4& shape,
              const Vector2& size) {
    // p: bottom-left, top-left, top-right, bottom-right
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) out.vertices.push_back({p[i], uv[i], color, shape, size});
    out.commands.back().vertexCount += 6;
}

// Sideways shift per unit of height above the baseline: a point 10 units up moves 2 units along
// the text.
constexpr float kItalicSlant = 0.2f;

// A stand-in picture for an item: a colour of its own from its name, and its initials.
Color IconColor(std::string_view name) {
    // An FNV-1a hash, so the same name gives the same colour in every run and on every platform.
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    // HSV to RGB with the hue counted in sixths of the circle. A remainder of 90 gives hue 1.5 and
    // sector 1, with c = 0.31, x = 0.155 and m = 0.31, so the colour is (0.465, 0.62, 0.31).
    const float hue = static_cast<float>(h % 360u) / 60.f, s = 0.5f, v = 0.62f;
    const float c = v * s, x = c * (1.f - std::fabs(std::fmod(hue, 2.f) - 1.f)), m = v - c;
    const int sector = static_cast<int>(hue);
    const float r = sector == 0 || sector == 5 ? c : sector == 1 || sector == 4 ? x : 0.f;
    const float g = sector == 1 || sector == 2 ? c : sector == 0 || sector == 3 ? x : 0.f;
    const float b = sector == 3 || sector == 4 ? c : sector == 2 || sector == 5 ? x : 0.f;
    return Color{r + m, g + m, b + m, 1.f};
}

// Splits at anything but ASCII letters and digits. "iron_axe" gives "IA", while "IronAxe" is a
// single word and gives "Ir"; a name without such characters gives "?".
std::string Initials(std::string_view name) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    std::vector<std::string_view> words;
    for (size_t at = 0; at < name.size();) {
        while (at < name.size() && !letter(name[at])) ++at;
        size_t end = at;
        while (end < name.size() && letter(name[end])) ++end;
        // Separators at the end of the name leave an empty word here, which must not reach the
        // indexing below.
        if (end > at) words.push_back(name.substr(at, end - at));
        at = end;
    }
    if (words.empty()) return "?";
    if (words.size() == 1) return words[0].size() == 1 ? std::string(1, upper(words[0][0])) : std::string{upper(words[0][0]), words[0][1]};
    return std::string{upper(words[0][0]), upper(words[1][0])};
}

constexpr std::string_view kIconPrefix = "Icons/";

} // namespace

// The first match wins, so the order of the tests is part of the rule: a name holding both "Ring"
// and "Slot" is a ring, and "Icons/" comes first so that an item's own name cannot choose the
// shape. Matching is case-sensitive.
SpriteLook LookForSprite(std::string_view sprite) {
    SpriteLook look;
    auto one = [&](SpriteShape shape) {
        look.layers[0].shape = shape;
        return look;
    };
    if (sprite.empty()) return one(SpriteShape::Rect);
    if (sprite.substr(0, kIconPrefix.size()) == kIconPrefix) {
        // The colour is hashed from the whole name, prefix included, while the initials leave the
        // prefix out.
        look.layers[0] = {SpriteShape::Rounded, IconColor(sprite), 0.14f};
        look.label = Initials(sprite.substr(kIconPrefix.size()));
        return look;
    }
    if (Has(sprite, "Ring")) return one(SpriteShape::Ring);
    if (Has(sprite, "Circle") || Has(sprite, "Knob") || Has(sprite, "Dot")) return one(SpriteShape::Circle);
    if (Has(sprite, "Slot")) {
        // Layers are drawn in index order, so the frame lands on top of the tile.
        look.layers[0] = {SpriteShape::Rounded, Color{0.07f, 0.08f, 0.09f, 0.55f}, 0.f};
        look.layers[1] = {SpriteShape::Frame, Color{0.88f, 0.9f, 0.93f, 0.8f}, 0.f};
        look.layerCount = 2;
        return look;
    }
    if (Has(sprite, "Round") || Has(sprite, "Button") || Has(sprite, "Panel")) return one(SpriteShape::Rounded);
    if (Has(sprite, "Bar")) return one(SpriteShape::Rect);
    // Looks the same as a known rectangle, but the flag makes AddSprite report the name.
    look.known = false;
    return one(SpriteShape::Rect);
}

SpriteShape ShapeForSprite(std::string_view sprite) { return LookForSprite(sprite).layers[0].shape; }

// Neighbours with equal clips share a command, which saves draw calls: clips A, A, B make two
// commands, but A, B, A make three, because merging across B would change the paint order.
void UiBatchBuilder::SetClip(const std::optional<Rect>& clip, UiBatch& out) const {
    if (!out.commands.empty() && out.commands.back().clip == clip) return;
    // A command that got no vertices is reused; its firstVertex is still right because nothing was
    // added since.
    if (!out.commands.empty() && out.commands.back().vertexCount == 0) {
        out.commands.back().clip = clip;
        return;
    }
    out.commands.push_back({static_cast<uint32_t>(out.vertices.size()), 0, clip});
}

void UiBatchBuilder::AddImage(const std::array<Vector2, 4>& corners, const Color& color, SpriteShape shape, Image::Type type,
                              Image::FillMethod fill, int fillOrigin, float fillAmount, UiBatch& out) const {
    // An alpha of 0.002 is about half an 8-bit step, so nothing visible is lost.
    if (color.a <= 0.002f) return;
    if (out.commands.empty()) SetClip(std::nullopt, out);
    Vector2 bl = corners[0], tl = corners[1], tr = corners[2], br = corners[3];
    float radial = 1.f;
    // A straight fill moves two corners of the quad. At fillAmount 0.25 a 200 pixel wide image
    // with origin 0 keeps its left edge and ends at 50; another origin keeps the right or top edge
    // instead.
    if (type == Image::Type::Filled) {
        float f = std::clamp(fillAmount, 0.f, 1.f);
        if (f <= 0.f) return;
        if (fill == Image::FillMethod::Horizontal) {
            if (fillOrigin == 0) {
                tr = tl + (tr - tl) * f;
                br = bl + (br - bl) * f;
            } else {
                tl = tr + (tl - tr) * f;
                bl = br + (bl - br) * f;
            }
        } else if (fill == Image::FillMethod::Vertical) {
            if (fillOrigin == 0) {
                tl = bl + (tl - bl) * f;
                tr = br + (tr - br) * f;
            } else {
                bl = tl + (bl - tl) * f;
                br = tr + (br - tr) * f;
            }
        } else {
            // Other fill methods keep the full quad and hand the fraction on in the vertex's shape
            // value.
            radial = f;
        }
    }
    // Measured after the fill, so the size and the shape parameter describe the quad that is
    // really drawn.
    Vector2 size(glm::length(br - bl), glm::length(tl - bl));
    float param = 0.f;
    if (shape == SpriteShape::Ring) param = 0.07f;
    // Capped for small quads: 100 by 20 gets 6, 200 by 100 gets 10.
    if (shape == SpriteShape::Rounded || shape == SpriteShape::Frame) param = std::min(10.f, std::min(size.x, size.y) * 0.3f);
    const Vector2 p[4] = {bl, tl, tr, br};
    const Vector2 uv[4] = {{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}};
    // The enum value itself goes into the vertex as the kind. SpriteShape has no 1 because AddText
    // uses that for glyphs.
    PushQuad(out, p, uv, color, Vector4(static_cast<float>(shape), param, radial, static_cast<float>(fillOrigin)), size);
    ++out.images;
}

float UiBatchBuilder::AdvanceOf(uint32_t cp, float size, float scale, bool bold) const {
    // The font is asked in screen pixels and the answer brought back to local units: size 14 at
    // scale 2 is measured at 28, and an advance of 16 pixels returns as 8. The scale must not be
    // zero.
    if (m_Font && m_Font->Loaded()) return m_Font->Advance(cp, size * scale, bold) / scale;
    return size * Text::kAdvance; // the headless metrics, when there is no font
}

// Flattens the runs into one list of characters first, so a word that changes style midway is
// still measured and wrapped as one. Lines are then filled greedily. The result has at least one
// line, even for no runs, and a final newline adds an empty one.
std::vector<UiBatchBuilder::Line> UiBatchBuilder::LayoutLines(const std::vector<TextRun>& runs, float width, float scale,
                                                              bool wrap) const {
    struct Entry {
        uint32_t cp;
        size_t run;
        float size, advance;
    };
    std::vector<Entry> entries;
    for (size_t r = 0; r < runs.size(); ++r)
        for (size_t at = 0; at < runs[r].text.size();) {
            uint32_t cp = NextCodepoint(runs[r].text, at);
            // Dropped so that "\r\n" breaks the line once.
            if (cp == '\r') continue;
            float adv = cp == '\n' ? 0.f : AdvanceOf(cp, runs[r].size, scale, runs[r].bold);
            entries.push_back({cp, r, runs[r].size, adv});
        }
    std::vector<Line> lines(1);
    float x = 0.f;
    float lastSize = runs.empty() ? 14.f : runs.front().size;
    // Closes the current line and opens the next. Trailing spaces go first, so they do not shift
    // centred or right-aligned text.
    auto finish = [&] {
        Line& line = lines.back();
        while (!line.glyphs.empty() && line.glyphs.back().codepoint == ' ') line.glyphs.pop_back();
        line.width = line.glyphs.empty() ? 0.f : line.glyphs.back().x + AdvanceOf(line.glyphs.back().codepoint, line.glyphs.back().size, scale,
                                                                                  runs[line.glyphs.back().run].bold);
        // A blank line takes the size of the last character placed, or of the first run, and so
        // keeps a height.
        if (line.maxSize <= 0.f) line.maxSize = lastSize;
        // May move the lines in memory, so the reference above must not be used after this.
        lines.emplace_back();
        x = 0.f;
    };
    auto place = [&](const Entry& e) {
        lines.back().glyphs.push_back({e.cp, x, e.size, e.run});
        lines.back().maxSize = std::max(lines.back().maxSize, e.size);
        lastSize = e.size;
        x += e.advance;
    };
    for (size_t i = 0; i < entries.size();) {
        const Entry& e = entries[i];
        if (e.cp == '\n') {
            finish();
            ++i;
            continue;
        }
        // Spaces are placed without a width test; any that overhang are trimmed when the line is
        // closed.
        if (e.cp == ' ') {
            place(e);
            ++i;
            continue;
        }
        size_t j = i;
        float wordWidth = 0.f;
        while (j < entries.size() && entries[j].cp != ' ' && entries[j].cp != '\n') wordWidth += entries[j++].advance;
        bool lineHasWord = std::any_of(lines.back().glyphs.begin(), lines.back().glyphs.end(),
                                       [](const PlacedGlyph& g) { return g.codepoint != ' '; });
        // In a width of 100, a 40 wide word at x = 70 would reach 110 and moves down. A line
        // holding only spaces is not broken, which would leave it blank, and the small tolerance
        // keeps rounding from wrapping text that fits exactly.
        if (wrap && lineHasWord && x + wordWidth > width + 1e-3f) finish();
        // In a width of 25, five glyphs of 10 split into 2, 2 and 1. Testing x > 0 keeps a box
        // narrower than one glyph from producing empty lines.
        for (; i < j; ++i) {
            // A word wider than the whole box breaks between characters.
            if (wrap && x > 0.f && x + entries[i].advance > width + 1e-3f && wordWidth > width) finish();
            place(entries[i]);
        }
    }
    // Closing the last line also opens one more, which is removed again.
    finish();
    lines.pop_back();
    return lines;
}

// Works in the box's local units with y up, going down from the top line, and turns each glyph
// corner into screen pixels through the box's axes at the very end.
void UiBatchBuilder::AddText(const std::vector<TextRun>& runs, const TextBox& box, const TextOptions& options, UiBatch& out) const {
    if (!m_Font || !m_Font->Loaded() || runs.empty()) return;
    float scale = glm::length(box.xAxis);
    // Layout and glyph placement divide by the scale, so a collapsed box stops here.
    if (scale <= 1e-6f) return;
    if (out.commands.empty()) SetClip(std::nullopt, out);
    auto lines = LayoutLines(runs, box.size.x, scale, options.wrap);
    float total = 0.f;
    for (auto& l : lines) total += l.maxSize * Text::kLineHeight * options.lineSpacing;
    // Relies on TextAnchor counting row by row: upper, middle, lower, each with left, centre,
    // right.
    int row = static_cast<int>(options.alignment) / 3, column = static_cast<int>(options.alignment) % 3;
    // For a box 100 high and 40 of text, the first line starts at 100, 70 or 40.
    float top = row == 0 ? box.size.y : row == 1 ? (box.size.y + total) * 0.5f : total;
    const float ascent = m_Font->Ascent(1.f), descent = m_Font->Descent(1.f);
    bool any = false;
    for (auto& line : lines) {
        float lineHeight = line.maxSize * Text::kLineHeight * options.lineSpacing;
        // Centres the glyph height within the line. With size 20, ascent 0.8, descent -0.2 and a
        // line height of 24, there is 2 above the glyphs and the baseline sits 18 below top. Runs
        // of different sizes share this baseline.
        float baseline = top - (lineHeight - (ascent - descent) * line.maxSize) * 0.5f - ascent * line.maxSize;
        top -= lineHeight;
        float left = column == 0 ? 0.f : column == 1 ? (box.size.x - line.width) * 0.5f : box.size.x - line.width;
        for (auto& g : line.glyphs) {
            const TextRun& run = runs[g.run];
            GlyphQuad q;
            float advance = 0.f;
            // Spaces are skipped here without moving later glyphs, whose pen positions are already
            // fixed.
            if (!m_Font->Glyph(g.codepoint, g.size * scale, run.bold, q, advance)) continue;
            float x0 = left + g.x + q.x0 / scale, x1 = left + g.x + q.x1 / scale;
            float y0 = baseline + q.y0 / scale, y1 = baseline + q.y1 / scale;
            float slant = run.italic ? kItalicSlant : 0.f;
            // The slant is measured from the baseline, so parts below it lean the other way and
            // the pen position stays put.
            auto at = [&](float x, float y) { return box.origin + box.xAxis * (x + (y - baseline) * slant) + box.yAxis * y; };
            const Vector2 p[4] = {at(x0, y0), at(x0, y1), at(x1, y1), at(x1, y0)};
            const Vector2 uv[4] = {{q.s0, q.t0}, {q.s0, q.t1}, {q.s1, q.t1}, {q.s1, q.t0}};
            PushQuad(out, p, uv, run.color, Vector4(1.f, 0.f, 1.f, 0.f), Vector2(0.f));
            ++out.glyphs;
            any = true;
        }
    }
    if (any) ++out.texts;
}

void UiBatchBuilder::AddSprite(const DrawItem& item, UiBatch& out) const {
    const SpriteLook look = LookForSprite(item.sprite);
    if (!look.known && std::find(out.unknownSprites.begin(), out.unknownSprites.end(), item.sprite) == out.unknownSprites.end())
        out.unknownSprites.push_back(item.sprite);
    const Vector2 bl = item.corners[0], xEdge = item.corners[3] - bl, yEdge = item.corners[1] - bl;
    const float width = glm::length(xEdge), height = glm::length(yEdge);
    for (int i = 0; i < look.layerCount; ++i) {
        const SpriteLayer& layer = look.layers[static_cast<size_t>(i)];
        std::array<Vector2, 4> corners = item.corners;
        // The inset is a share of the shorter side: 0.14 on a 100 by 50 item takes 7 pixels off
        // each edge and leaves 86 by 36. The size checks also guard the divisions.
        if (layer.inset > 0.f && width > 0.f && height > 0.f) {
            const float inset = layer.inset * std::min(width, height);
            const Vector2 dx = xEdge / width * inset, dy = yEdge / height * inset;
            corners = {bl + dx + dy, item.corners[1] + dx - dy, item.corners[2] - dx - dy, item.corners[3] - dx + dy};
        }
        AddImage(corners, item.color * layer.color, layer.shape, item.imageType, item.fillMethod, item.fillOrigin, item.fillAmount, out);
    }
    if (look.label.empty() || width <= 0.f || height <= 0.f || item.color.a <= 0.002f) return;
    // The axes have length 1, so the label is laid out directly in screen pixels. It takes only
    // the item's alpha, not its tint.
    const TextBox box{bl, xEdge / width, yEdge / height, {width, height}};
    AddText({TextRun{look.label, Color{1.f, 1.f, 1.f, item.color.a}, height * 0.3f, true}}, box, {TextAnchor::MiddleCenter, false, 1.f}, out);
}

void UiBatchBuilder::AddDrawList(const std::vector<DrawItem>& items, UiBatch& out) const {
    for (const DrawItem& item : items) {
        Graphic* graphic = item.graphic.Get();
        if (!graphic) continue;
        // Has to come before the item's geometry, which joins whatever command is last.
        SetClip(item.clip, out);
        if (item.kind == DrawItem::Kind::Image) {
            AddSprite(item, out);
            continue;
        }
        auto* text = dynamic_cast<Text*>(graphic);
        if (!text || item.color.a <= 0.002f) continue;
        Vector2 size = text->Node().Size();
        if (size.x <= 0.f || size.y <= 0.f) continue;
        TextBox box;
        box.origin = item.corners[0];
        // Screen pixels per local unit: a node 200 wide that covers 400 pixels gets an axis of
        // length 2, and its glyphs are fetched at twice their size.
        box.xAxis = (item.corners[3] - item.corners[0]) / size.x;
        box.yAxis = (item.corners[1] - item.corners[0]) / size.y;
        box.size = size;
        AddText(item.runs, box, {item.alignment, text->Wrap(), item.lineSpacing}, out);
    }
}

void UiBatchBuilder::AddDebugGui(const std::vector<GuiCommand>& commands, float screenHeight, UiBatch& out) const {
    // Keeps the panels from inheriting the mask of the last item drawn.
    SetClip(std::nullopt, out);
    auto corners = [&](const Rect& r) {
        // Flips to y up: on a 600 high screen, a rect at y = 10 with height 20 has its bottom edge
        // at 570.
        float y = screenHeight - r.y - r.height;
        return std::array<Vector2, 4>{Vector2(r.x, y), Vector2(r.x, y + r.height), Vector2(r.x + r.width, y + r.height),
                                      Vector2(r.x + r.width, y)};
    };
    auto label = [&](const Rect& r, const std::string& text, TextAnchor anchor) {
        auto c = corners(r);
        TextBox box{c[0], {1.f, 0.f}, {0.f, 1.f}, {r.width, r.height}};
        AddText({TextRun{text, Color::white, 13.f}}, box, {anchor, false, 1.f}, out);
    };
    const Color panel{0.08f, 0.09f, 0.1f, 0.7f}, accent{0.95f, 0.62f, 0.2f, 1.f};
    for (auto& c : commands) {
        switch (c.kind) {
        case GuiCommand::Kind::Label: label(c.rect, c.text, TextAnchor::MiddleLeft); break;
        case GuiCommand::Kind::Button:
            AddImage(corners(c.rect), panel, SpriteShape::Rounded, Image::Type::Simple, {}, 0, 1.f, out);
            label(c.rect, c.text, TextAnchor::MiddleCenter);
            break;
        case GuiCommand::Kind::Toggle: {
            // A row 20 high gets a 16 pixel box, an 8 pixel check mark inside it, and its label
            // from x + 22.
            Rect box{c.rect.x, c.rect.y + 2.f, c.rect.height - 4.f, c.rect.height - 4.f};
            AddImage(corners(box), panel, SpriteShape::Rounded, Image::Type::Simple, {}, 0, 1.f, out);
            if (c.value > 0.5f) {
                Rect check{box.x + 4.f, box.y + 4.f, box.width - 8.f, box.height - 8.f};
                AddImage(corners(check), accent, SpriteShape::Rounded, Image::Type::Simple, {}, 0, 1.f, out);
            }
            label({c.rect.x + c.rect.height + 2.f, c.rect.y, c.rect.width - c.rect.height, c.rect.height}, c.text, TextAnchor::MiddleLeft);
            break;
        }
        case GuiCommand::Kind::Slider: {
            Rect track{c.rect.x, c.rect.y + c.rect.height * 0.5f - 2.f, c.rect.width, 4.f};
            AddImage(corners(track), panel, SpriteShape::Rect, Image::Type::Simple, {}, 0, 1.f, out);
            // An empty or reversed range puts the thumb at the start instead of dividing by zero.
            // With a range of 0 to 10, a value of 2.5 centres it at a quarter of the track.
            float t = c.max > c.min ? std::clamp((c.value - c.min) / (c.max - c.min), 0.f, 1.f) : 0.f;
            float r = c.rect.height * 0.4f;
            Rect thumb{c.rect.x + t * c.rect.width - r, c.rect.y + c.rect.height * 0.5f - r, 2.f * r, 2.f * r};
            AddImage(corners(thumb), accent, SpriteShape::Circle, Image::Type::Simple, {}, 0, 1.f, out);
            break;
        }
        }
    }
}

} // namespace ew::render
