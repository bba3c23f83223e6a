#pragma once
// Where a device keeps its files by default: one folder per nickname under the game's data folder.
// The nickname comes from the command line, so it is turned into a single plain folder name
// first; a nickname like "/tmp/x" or "../.." must not put the files anywhere else.
#include <filesystem>
#include <string>
#include <string_view>

namespace ew::apps {

// Letters, digits, '-' and '_' stay; every other byte (separators, dots, spaces, each byte of a
// non-ASCII letter) becomes '_'. Never empty, never "." or "..", and short enough for any file system.
inline std::string DataFolderName(std::string_view nickname) {
    constexpr std::size_t kMaxLength = 64;
    std::string name;
    for (const char c : nickname.substr(0, kMaxLength)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    if (name.empty()) name = "_";
    return name;
}

// The device's folder: always a direct child of `root`.
inline std::filesystem::path DeviceDataDirectory(const std::filesystem::path& root, std::string_view nickname) {
    return root / DataFolderName(nickname);
}

} // namespace ew::apps
