#pragma once
// Numbers as text for records, preferences and the interface. The decimal point is always '.',
// whatever locale the process runs under, so a record written on one device reads on any other.
#include <string>
#include <string_view>

namespace ew {

// Short general form, at most 7 significant digits: "12.5", "-40.1", "100", "0.1", "1E+07",
// "1.677722E+07", "1E-05". Negative zero is "0"; non-finite values are "NaN", "Infinity", "-Infinity".
std::string FormatFloat(float value);
// The same style in as many digits as it takes to read back as the very same float.
std::string FormatFloatExact(float value);
std::string FormatInt(int value);

// Accept surrounding blanks (space, tab, CR, LF) and one leading '+' or '-'. Reject empty text,
// trailing junk, NaN and infinities, and values out of the type's range. `out` is written only on
// success.
bool ParseFloat(std::string_view text, float& out);
bool ParseInt(std::string_view text, int& out);

} // namespace ew
