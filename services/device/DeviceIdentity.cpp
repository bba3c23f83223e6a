/*
 * Keeps a stable device identifier in a small file: a usable stored one is returned as it is,
 * otherwise a new one is made, written over the old file and returned even if it cannot be kept.
 */
#include "services/device/DeviceIdentity.h"

#include "engine/base/Random.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ew::services {

bool IsUsableDeviceId(std::string_view text) {
    return !text.empty() && text.size() <= 128 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

DeviceIdentity LoadDeviceIdentity(const std::filesystem::path& folder) {
    DeviceIdentity identity;
    const std::filesystem::path file = folder / kDeviceIdFile;
    std::error_code ec;
    // With the error code form a failed lookup does not throw; it counts as no file.
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file);
        std::string text;
        // One line; a longer file is not an identifier.
        const bool read = static_cast<bool>(std::getline(in, text));
        // "ab12" passes with or without its line end; a second line starting with x leaves that x
        // to peek at, and the file is refused.
        const bool oneLine = in.eof() || in.peek() == std::char_traits<char>::eof();
        if (read && oneLine && IsUsableDeviceId(text)) {
            identity.id = text;
            return identity;
        }
        identity.replaced = "it does not hold one line of 1 to 128 printable characters without spaces";
    }
    identity.id = fmt::format("{:08x}{:08x}", Random::EntropySeed(), Random::EntropySeed());
    std::ofstream out(file, std::ios::trunc);
    out << identity.id << '\n';
    if (!out) identity.notKept = fmt::format("'{}' cannot be written", file.string());
    return identity;
}

} // namespace ew::services
