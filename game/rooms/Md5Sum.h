#pragma once
// The MD5 digest of a text as 32 lower-case hexadecimal digits, as the room forms turn a typed
// password into what travels with the room's creation and with every join.
#include <optional>
#include <string>
#include <string_view>

namespace ew::game {

// The digest of the text's bytes (UTF-8 as typed), 32 lower-case hex digits.
std::string Md5Hex(std::string_view text);

// The creation form's digest: none for an empty password, so the room gets no password.
std::optional<std::string> CreateFormMd5Sum(std::string_view password);
// The password window's digest: "" for an empty password.
std::string PasswordWindowMd5Sum(std::string_view password);

} // namespace ew::game
