#pragma once
// The few UTF-8 operations typed text needs: checking it, counting and cutting by characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace ew::utf8 {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValid(std::string_view text);
// Characters (code points) of valid text; each byte of a broken sequence counts as one.
size_t Length(std::string_view text);
// The first `count` characters.
std::string_view Prefix(std::string_view text, size_t count);
// Removes the last character; false when the text was empty.
bool PopBack(std::string& text);
// Drops control characters (below U+0020, and U+007F); everything else is kept.
std::string WithoutControls(std::string_view text);

} // namespace ew::utf8
