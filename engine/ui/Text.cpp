/*
 * Turns a string with b, i, color and size tags into runs of one style each, then breaks the runs
 * into lines. Tokenize splits the text and pairs the tags, ParseRichText applies them with a stack
 * of styles, and Layout measures each character as a fixed share of its font size. Text caches
 * runs and lines and rebuilds them when the version, colour or width they were made for differs,
 * so a change to the text or its style must raise m_Version.
 */
#include "engine/ui/Text.h"

#include "engine/input/Utf8.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/RectNode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace ew {

namespace {

enum class TagType { Bold, Italic, Color, Size };

struct Token {
    enum class Kind { Text, Open, Close } kind = Kind::Text;
    TagType tag = TagType::Bold;
    Color color;
    float size = 0.f;
    // For a tag this is the whole tag with its brackets, so an unpaired one can be shown as typed.
    // It views the caller's text and must not outlive it.
    std::string_view source;
    bool markup = false; // an open or close that found its partner
};

std::string_view Unquote(std::string_view v) {
    // Only a matching pair is removed, and the length check keeps a single quote from counting as
    // both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Taller than any screen; a larger size (a typed chat line can hold any) would only overflow the layout.
constexpr float kMaxTagSize = 512.f;

std::optional<float> ParseSize(std::string_view v) {
    v = Unquote(v);
    if (v.empty()) return std::nullopt;
    // Leaves digits and points only, which shuts out signs, exponents and words such as "inf" that
    // from_chars would accept.
    for (char ch : v)
        if (!(ch >= '0' && ch <= '9') && ch != '.') return std::nullopt;
    float value = 0.f;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The end check refuses "1.2.3", where reading stops at the second point.
    if (ec != std::errc() || ptr != v.data() + v.size() || !(value > 0.f && value <= kMaxTagSize)) return std::nullopt;
    return value;
}

// Reads the tag inside "<...>"; nothing when it is not one of ours.
std::optional<Token> ParseTag(std::string_view inner, std::string_view source) {
    Token t;
    t.source = source;
    bool closing = !inner.empty() && inner.front() == '/';
    if (closing) inner.remove_prefix(1);
    std::string_view name = inner, value;
    if (auto eq = inner.find('='); eq != std::string_view::npos) {
        name = inner.substr(0, eq);
        value = inner.substr(eq + 1);
        // A closing tag carries no value, so "</color=red>" is plain text.
        if (closing) return std::nullopt;
    }
    if (name == "b") t.tag = TagType::Bold;
    else if (name == "i") t.tag = TagType::Italic;
    else if (name == "color") t.tag = TagType::Color;
    else if (name == "size") t.tag = TagType::Size;
    else return std::nullopt;
    t.kind = closing ? Token::Kind::Close : Token::Kind::Open;
    if (closing) return t;
    bool needsValue = t.tag == TagType::Color || t.tag == TagType::Size;
    // Refuses both "<b=1>" and "<color>". "<size=>" passes here but fails in ParseSize, which
    // refuses an empty value.
    if (needsValue != (inner.find('=') != std::string_view::npos)) return std::nullopt;
    if (t.tag == TagType::Color) {
        if (!ParseHtmlColor(Unquote(value), t.color)) return std::nullopt;
    } else if (t.tag == TagType::Size) {
        auto size = ParseSize(value);
        if (!size) return std::nullopt;
        t.size = *size;
    }
    return t;
}

// "a<b>c</b>" becomes text "a", an opening, text "c" and a closing. Refused tags stay in the
// surrounding text.
std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t textStart = 0;
    auto flushText = [&](size_t end) {
        if (end > textStart) tokens.push_back({.source = text.substr(textStart, end - textStart)});
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '<') { ++i; continue; }
        size_t close = text.find('>', i + 1);
        size_t nextOpen = text.find('<', i + 1);
        // No end, or another "<" before it: this one is an ordinary character. In "1 < 2 <b>" only
        // the second can start a tag. textStart stays put, so the character remains in the pending
        // text.
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            ++i;
            continue;
        }
        auto tag = ParseTag(text.substr(i + 1, close - i - 1), text.substr(i, close - i + 1));
        if (!tag) { ++i; continue; }
        flushText(i);
        tokens.push_back(*tag);
        i = close + 1;
        textStart = i;
    }
    flushText(text.size());

    // Pair openings with closings; whatever is left unpaired is plain text.
    std::vector<size_t> open;
    for (size_t k = 0; k < tokens.size(); ++k) {
        Token& t = tokens[k];
        if (t.kind == Token::Kind::Open) open.push_back(k);
        else if (t.kind == Token::Kind::Close && !open.empty() && tokens[open.back()].tag == t.tag) {
            tokens[open.back()].markup = true;
            t.markup = true;
            open.pop_back();
        }
    }
    return tokens;
}

} // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base, bool markup) {
    std::vector<TextRun> runs;
    auto append = [&](std::string_view piece, const TextStyle& style) {
        if (piece.empty()) return;
        if (!runs.empty()) {
            TextRun& last = runs.back();
            // Joins neighbours of equal style, so text cut up by unpaired tags, such as "1<b>2",
            // still makes one run.
            if (last.color == style.color && last.size == style.size && last.bold == style.bold &&
                last.italic == style.italic) {
                last.text += piece;
                return;
            }
        }
        runs.push_back({std::string(piece), style.color, style.size, style.bold, style.italic});
    };
    if (!markup) {
        append(text, base);
        return runs;
    }
    // The base style is never popped: only paired closings pop, and each has an earlier opening
    // that pushed.
    std::vector<TextStyle> stack{base};
    for (const Token& t : Tokenize(text)) {
        if (!t.markup) {
            append(t.source, stack.back());
            continue;
        }
        if (t.kind == Token::Kind::Close) {
            stack.pop_back();
            continue;
        }
        // Starts from the enclosing style and changes one field, so nested tags add up: bold
        // inside a colour keeps the colour.
        TextStyle next = stack.back();
        switch (t.tag) {
        case TagType::Bold: next.bold = true; break;
        case TagType::Italic: next.italic = true; break;
        case TagType::Color: next.color = t.color; break;
        case TagType::Size: next.size = t.size; break;
        }
        stack.push_back(next);
    }
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    // Uses the same parser as display, so unpaired tags stay in the result.
    for (auto& run : ParseRichText(text, TextStyle{})) out += run.text;
    return out;
}

// "<b>hi</b>" has a plain length of 2 and a markup length of 9.
size_t PlainLength(std::string_view text) { return utf8::Length(StripRichText(text)); }
size_t MarkupLength(std::string_view text) { return utf8::Length(text); }

// ---- Text ----

void Text::SetFontSize(float size) {
    // A size that is not finite becomes 14, and others are at least 1, so line heights and
    // advances stay usable.
    m_FontSize = std::isfinite(size) ? std::max(1.f, size) : 14.f;
    ++m_Version;
}

// The reference points into the cache, and its contents change at the next rebuild.
const std::vector<TextRun>& Text::CachedRuns() const {
    if (m_RunsVersion != m_Version || m_RunsColor != GetColor()) {
        TextStyle base{GetColor(), m_FontSize,
                       m_FontStyle == FontStyle::Bold || m_FontStyle == FontStyle::BoldItalic,
                       m_FontStyle == FontStyle::Italic || m_FontStyle == FontStyle::BoldItalic};
        m_Runs = ParseRichText(m_Text, base, m_RichText);
        m_RunsVersion = m_Version;
        m_RunsColor = GetColor();
    }
    return m_Runs;
}

const std::vector<Text::Line>& Text::CachedLines() const {
    // Read on each call, so a resized node or parent leads to a new layout without having to tell
    // the text.
    float width = Node().Size().x;
    if (m_LinesVersion != m_Version || m_LinesWidth != width || m_LinesColor != GetColor()) {
        m_Lines = Layout(width);
        m_LinesVersion = m_Version;
        m_LinesWidth = width;
        m_LinesColor = GetColor();
    }
    return m_Lines;
}

std::vector<TextRun> Text::Runs() const { return CachedRuns(); }

std::string Text::PlainText() const {
    std::string out;
    for (auto& run : CachedRuns()) out += run.text;
    return out;
}

size_t Text::PlainLength() const { return utf8::Length(PlainText()); }
size_t Text::MarkupLength() const { return utf8::Length(m_Text); }

// Fills each line until the next character does not fit, then breaks after the last space or,
// without one, inside the word. A width of 0 breaks at newlines only.
std::vector<Text::Line> Text::Layout(float maxWidth) const {
    std::vector<Line> lines(1);
    // Position in the current line just after its last space, for breaking between words.
    size_t breakAt = std::string::npos;
    float widthAtBreak = 0.f, sizeAtBreak = 0.f;
    for (auto& run : CachedRuns()) {
        std::string_view rest = run.text;
        while (!rest.empty()) {
            std::string_view ch = utf8::Prefix(rest, 1);
            rest.remove_prefix(ch.size());
            if (ch == "\n") {
                lines.push_back({});
                // The stored position belongs to the finished line and would cut the new one at a
                // wrong place.
                breakAt = std::string::npos;
                continue;
            }
            float advance = kAdvance * run.size;
            Line* line = &lines.back();
            // An empty line takes any character, so a very narrow box still gets one per line. The
            // tolerance lets text that fits exactly stay, and a space may hang over the edge
            // rather than start a line.
            if (m_Wrap && maxWidth > 0.f && !line->text.empty() && line->width + advance > maxWidth + 1e-3f && ch != " ") {
                Line next;
                // With room for four characters, "ab cd" reaches "ab c" when "d" does not fit.
                // breakAt is 3, so "c" moves down with width 4 - 3 = 1, and "ab" keeps width 3 - 1
                // = 2.
                if (breakAt != std::string::npos) {
                    next.text = line->text.substr(breakAt);
                    next.width = line->width - widthAtBreak;
                    next.maxSize = run.size;
                    line->text.erase(breakAt - 1); // the space goes with the break
                    line->width = widthAtBreak - kAdvance * sizeAtBreak;
                }
                lines.push_back(std::move(next));
                // Fetched again because push_back may move the lines in memory.
                line = &lines.back();
                breakAt = std::string::npos;
            }
            line->text += ch;
            line->width += advance;
            line->maxSize = std::max(line->maxSize, run.size);
            if (ch == " ") {
                breakAt = line->text.size();
                widthAtBreak = line->width;
                // The space's own size is kept, since a later run may have another size when the
                // space's width is subtracted.
                sizeAtBreak = run.size;
            }
        }
    }
    // A line without characters has no size yet; the font size gives blank lines their height.
    for (auto& line : lines)
        if (line.maxSize == 0.f) line.maxSize = m_FontSize;
    return lines;
}

std::vector<std::string> Text::Lines() const {
    std::vector<std::string> out;
    // Layout returns one line even for empty text, so the empty case is settled here.
    if (m_Text.empty()) return out;
    for (auto& line : CachedLines()) out.push_back(line.text);
    return out;
}

float Text::PreferredHeight() const {
    if (m_Text.empty()) return 0.f;
    float height = 0.f;
    // Each line counts with its own largest size, so one big word makes only its line taller.
    for (auto& line : CachedLines()) height += line.maxSize * kLineHeight * m_LineSpacing;
    return height;
}

float Text::PreferredWidth() const {
    if (m_Text.empty()) return 0.f;
    float width = 0.f;
    // Laid out without wrapping, apart from the cache, so the lines for the current width stay
    // valid.
    for (auto& line : Layout(0.f)) width = std::max(width, line.width);
    return width;
}

} // namespace ew
