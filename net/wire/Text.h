#pragma once
// Checks and escapes for text that comes from outside: peers' strings are UTF-8 or refused, and
// anything a peer chose is quoted before it reaches a log line.
#include <string>
#include <string_view>

namespace ew::net {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The text between double quotes, with quotes, backslashes, control characters (C0, DEL and C1)
// and bytes that are not UTF-8 escaped, so that a nickname cannot start a new log line or drive
// the terminal: a newline inside shows as the two characters \n.
std::string QuotedForLog(std::string_view text);

} // namespace ew::net
