#pragma once
// Text with rich-text markup: <b>, <i>, <color=name>, <color=#RRGGBB>, <color=#RRGGBBAA> and
// <size=N> (N above 0, at most 512), each closed by its </tag>. A tag that is malformed, unknown
// or never closed (or a closing tag without its opening) is not markup and shows as written.
//
// Headless metrics: a character advances 0.5 x its size, a line is 1.15 x its largest size
// x the line spacing. The desktop client measures with its font; layout here only needs to be
// consistent.
#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

enum class FontStyle { Normal, Bold, Italic, BoldItalic };

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// A stretch of text drawn in one style.
struct TextRun {
    std::string text;
    Color color;
    float size = 14.f;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct TextStyle {
    Color color = Color::white;
    float size = 14.f;
    bool bold = false;
    bool italic = false;
};

// Splits marked-up text into runs; with markup off the whole text is one run.
std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base, bool markup = true);
// The text as shown, without its markup.
std::string StripRichText(std::string_view text);
// Characters shown, without markup.
size_t PlainLength(std::string_view text);
// Characters of the text as written, markup included.
size_t MarkupLength(std::string_view text);

class Text : public Graphic {
public:
    static constexpr float kAdvance = 0.5f;
    static constexpr float kLineHeight = 1.15f;

    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) {
        if (text == m_Text) return;
        m_Text = std::move(text);
        ++m_Version;
    }
    float FontSize() const { return m_FontSize; }
    // At least 1.
    void SetFontSize(float size);
    FontStyle GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(FontStyle style) { m_FontStyle = style; ++m_Version; }
    TextAnchor Alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor anchor) { m_Alignment = anchor; }
    bool RichText() const { return m_RichText; }
    void SetRichText(bool rich) { m_RichText = rich; ++m_Version; }
    bool Wrap() const { return m_Wrap; }
    void SetWrap(bool wrap) { m_Wrap = wrap; ++m_Version; }
    float LineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; ++m_Version; }
    const std::string& Font() const { return m_Font; }
    void SetFont(std::string font) { m_Font = std::move(font); }

    std::vector<TextRun> Runs() const;
    std::string PlainText() const;
    size_t PlainLength() const;
    size_t MarkupLength() const;
    // Lines as laid out in the current width (wrapping when on), as plain text.
    std::vector<std::string> Lines() const;
    // Height of all lines in the current width; 0 for empty text.
    float PreferredHeight() const;
    // Width of the widest line without wrapping.
    float PreferredWidth() const;

private:
    struct Line {
        std::string text;
        float width = 0.f;
        float maxSize = 0.f;
    };
    std::vector<Line> Layout(float maxWidth) const;
    // Parsing and wrapping are kept until the text, its style, colour or width change.
    const std::vector<TextRun>& CachedRuns() const;
    const std::vector<Line>& CachedLines() const;

    uint64_t m_Version = 1;
    mutable uint64_t m_RunsVersion = 0;
    mutable Color m_RunsColor;
    mutable std::vector<TextRun> m_Runs;
    mutable uint64_t m_LinesVersion = 0;
    mutable Color m_LinesColor;
    mutable float m_LinesWidth = 0.f;
    mutable std::vector<Line> m_Lines;

    std::string m_Text;
    float m_FontSize = 14.f;
    FontStyle m_FontStyle = FontStyle::Normal;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_RichText = true;
    bool m_Wrap = true;
    float m_LineSpacing = 1.f;
    std::string m_Font = "default";
};

} // namespace ew
