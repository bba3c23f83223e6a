/*
 * Bakes the glyphs of up to two faces into one single-channel atlas and hands out scaled quads
 * from it. Load packs each character range at each size and has to succeed before Glyph finds
 * anything. Glyph then picks a baked size, looks the character up and scales its stored box, and
 * Advance reuses it for the width alone. Packing and lookup index the same tables by position, so
 * both follow the order of kSizes and kRanges.
 */
#include "render/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace ew::render {
namespace {

// Must stay ascending, because Glyph takes the first size that is not below the request.
constexpr float kSizes[] = {14.f, 20.f, 28.f, 40.f, 60.f};
constexpr int kSizeCount = static_cast<int>(std::size(kSizes));
struct Range { int first, count; };
// The first range has to keep '?', which Glyph falls back to for characters outside these ranges,
// U+FFFD among them.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2022, 1}, {0x2026, 1}};

std::vector<unsigned char> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

struct Font::Face {
    std::vector<unsigned char> data;
    // [size][range] packed glyphs
    std::vector<std::vector<stbtt_packedchar>> glyphs[kSizeCount];
};

Font::Font() = default;
// Defined here, where Face is complete, because unique_ptr<Face> cannot delete an incomplete type.
Font::~Font() = default;

std::vector<std::filesystem::path> Font::SearchFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* dir = std::getenv("EMBERWILD_FONT_DIR"); dir && *dir) folders.emplace_back(dir);
    folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    folders.emplace_back("assets/fonts");
    return folders;
}

bool Font::Load(Log& log, const std::vector<std::filesystem::path>& folders) {
    auto find = [&](const char* file) -> std::vector<unsigned char> {
        for (auto& folder : folders) {
            auto data = ReadFile(folder / file);
            // A missing file and an empty one look alike here; both send the search on to the next
            // folder.
            if (!data.empty()) return data;
        }
        return {};
    };
    auto regular = std::make_unique<Face>();
    regular->data = find("DejaVuSans.ttf");
    if (regular->data.empty()) {
        log.Error("[Render] - No interface font (DejaVuSans.ttf) found; texts are not drawn. Install fonts-dejavu-core.");
        return false;
    }
    auto bold = std::make_unique<Face>();
    bold->data = find("DejaVuSans-Bold.ttf");

    m_Atlas.assign(static_cast<size_t>(kAtlasWidth) * kAtlasHeight, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, m_Atlas.data(), kAtlasWidth, kAtlasHeight, 0, 1, nullptr)) {
        log.Error("[Render] - The font atlas could not be started.");
        return false;
    }
    bool ok = true;
    for (Face* face : {regular.get(), bold.get()}) {
        if (face->data.empty()) continue;
        for (int s = 0; s < kSizeCount; ++s) {
            // Sizes below 30 are packed at double resolution both ways, which costs four times the
            // atlas area per glyph.
            int over = kSizes[s] < 30.f ? 2 : 1;
            stbtt_PackSetOversampling(&pack, static_cast<unsigned>(over), static_cast<unsigned>(over));
            for (const Range& r : kRanges) {
                std::vector<stbtt_packedchar> chars(static_cast<size_t>(r.count));
                if (!stbtt_PackFontRange(&pack, face->data.data(), 0, kSizes[s], r.first, r.count, chars.data())) ok = false;
                // Stored even after a failed pack, so that glyphs[s][r] keeps matching kRanges[r].
                face->glyphs[s].push_back(std::move(chars));
            }
        }
    }
    stbtt_PackEnd(&pack);
    if (!ok) log.Warning("[Render] - Some characters did not fit into the font atlas.");

    stbtt_fontinfo info;
    if (stbtt_InitFont(&info, regular->data.data(), 0)) {
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        // At a height of one pixel, ascent minus descent comes to 1, so both can simply be
        // multiplied by a pixel size later.
        float scale = stbtt_ScaleForPixelHeight(&info, 1.f);
        m_Ascent = static_cast<float>(ascent) * scale;
        m_Descent = static_cast<float>(descent) * scale;
    }
    m_Regular = std::move(regular);
    m_Bold = bold->data.empty() ? nullptr : std::move(bold);
    m_Loaded = true;
    return true;
}

const Font::Face& Font::FaceFor(bool bold) const { return bold && m_Bold ? *m_Bold : *m_Regular; }

bool Font::Glyph(uint32_t codepoint, float pixelSize, bool bold, GlyphQuad& quad, float& advance) const {
    advance = 0.f;
    if (!m_Loaded || pixelSize <= 0.f) return false;
    // Requests above 60 stay on the largest set and are enlarged. A request for 21 takes the 28
    // set with a scale of 0.75.
    int size = kSizeCount - 1;
    for (int s = 0; s < kSizeCount; ++s)
        if (kSizes[s] >= pixelSize) {
            size = s;
            break;
        }
    const Face& face = FaceFor(bold);
    const stbtt_packedchar* pc = nullptr;
    auto lookup = [&](uint32_t cp) {
        for (size_t r = 0; r < std::size(kRanges); ++r) {
            auto first = static_cast<uint32_t>(kRanges[r].first);
            if (cp >= first && cp < first + static_cast<uint32_t>(kRanges[r].count)) return &face.glyphs[size][r][cp - first];
        }
        return static_cast<const stbtt_packedchar*>(nullptr);
    };
    pc = lookup(codepoint);
    if (!pc) pc = lookup('?');
    if (!pc) return false;
    float scale = pixelSize / kSizes[size];
    advance = pc->xadvance * scale;
    if (pc->x1 <= pc->x0 || codepoint == 0x20 || codepoint == 0xA0) return false; // spaces only advance
    // The packed quad, as stb_truetype places it (y down from the baseline), then turned y up.
    float x = 0.f, y = 0.f;
    stbtt_aligned_quad q;
    const stbtt_packedchar* base = pc;
    stbtt_GetPackedQuad(base, kAtlasWidth, kAtlasHeight, 0, &x, &y, &q, 0);
    quad.x0 = q.x0 * scale;
    quad.x1 = q.x1 * scale;
    // Turning y up swaps the edges: at scale 1, q.y0 = -10 and q.y1 = 2 become y0 = -2 and y1 =
    // 10.
    quad.y0 = -q.y1 * scale;
    quad.y1 = -q.y0 * scale;
    quad.s0 = q.s0;
    quad.s1 = q.s1;
    quad.t0 = q.t1; // bottom edge
    quad.t1 = q.t0; // top edge
    return true;
}

float Font::Advance(uint32_t codepoint, float pixelSize, bool bold) const {
    GlyphQuad q;
    float advance = 0.f;
    Glyph(codepoint, pixelSize, bold, q, advance);
    return advance;
}

uint32_t NextCodepoint(const std::string& text, size_t& at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char c = byte(at);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // Catches a stray lead byte and a sequence cut off by the end of the text. The added 1 lets a
    // final ASCII byte pass.
    if (extra < 0 || at + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
        ++at;
        return extra == 0 ? c : 0xFFFD;
    }
    // The mask keeps the lead byte's payload: for E2 80 A6 extra is 2, E2 & 0x0F gives 2, and the
    // two steps below make 0x80 and then 0x2026.
    uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
    for (int i = 1; i <= extra; ++i) {
        unsigned char n = byte(at + static_cast<size_t>(i));
        if ((n & 0xC0) != 0x80) {
            // Moves one byte only, so the byte that broke the sequence is read again as a possible
            // start.
            ++at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3Fu);
    }
    at += static_cast<size_t>(extra) + 1;
    return cp;
}

} // namespace ew::render
