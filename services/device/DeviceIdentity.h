#pragma once
// A desktop device's own identifier, the stand-in for a phone's device id: made once and kept
// in a file of the device's folder, outside its preferences store (which the menu may reset).
#include <filesystem>
#include <string>
#include <string_view>

namespace ew::services {

inline constexpr const char* kDeviceIdFile = "device-id";

// 1 to 128 printable characters without spaces, as the backend takes them.
bool IsUsableDeviceId(std::string_view text);

struct DeviceIdentity {
    std::string id;
    // Why the stored one was not used (empty when it was, or when there was none).
    std::string replaced;
    // Why the new one could not be kept (it then lasts for this run only).
    std::string notKept;
};

// Reads the identifier kept in `folder`, or makes one and keeps it there.
DeviceIdentity LoadDeviceIdentity(const std::filesystem::path& folder);

} // namespace ew::services
