// The rich-text parser over any text: it parses, its runs hold exactly the characters shown, and
// with markup off the text stays as written.
#include "engine/ui/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string shown;
    for (const ew::TextRun& run : ew::ParseRichText(text, ew::TextStyle{})) {
        if (!(run.size > 0.f)) std::abort();
        shown += run.text;
    }
    if (shown != ew::StripRichText(text)) std::abort();
    if (ew::PlainLength(text) > ew::MarkupLength(text)) std::abort();
    std::string raw;
    for (const ew::TextRun& run : ew::ParseRichText(text, ew::TextStyle{}, false)) raw += run.text;
    if (raw != text) std::abort();
    return 0;
}
