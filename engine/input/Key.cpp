/*
 * Converts between keys and their names through one table indexed by the enum's value, so lookup
 * by key is direct and lookup by name is a linear scan.
 */
#include "engine/input/Key.h"

#include <array>
#include <cctype>

namespace ew {

namespace {

// Must follow the order of Key exactly. An extra name fails to compile, but a missing one shifts
// the later names and leaves the last key's empty.
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "Escape", "Backspace", "Tab", "Delete",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Home", "End", "PageUp", "PageDown",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The unsigned char casts matter because tolower is undefined for negative char values, such
    // as non-ASCII bytes.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::string_view KeyName(Key key) {
    // A negative value wraps to a huge index, so the one upper-bound check covers both ends;
    // Key::Count also yields "None".
    auto index = static_cast<size_t>(key);
    return index < kNames.size() ? kNames[index] : "None";
}

std::optional<Key> KeyFromName(std::string_view name) {
    // Starting at 1 skips the "None" entry, so "tab" gives Key::Tab while "none" matches nothing.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (EqualsIgnoreCase(kNames[i], name)) return static_cast<Key>(i);
    return std::nullopt;
}

} // namespace ew
