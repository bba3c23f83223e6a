#pragma once
// The small pieces of text both saves are made of: parts split at one separator, numbers written
// in the short general form and read back with checks. Saved text is outside input, so nothing
// here throws or trusts it.
#include "engine/math/MathTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace ew::game::SaveText {

// Every part between separators, the empty ones too: "a/b/" gives "a", "b", "".
std::vector<std::string_view> Split(std::string_view text, char separator);

// The number the part holds, or `fallback` when it holds none.
float FloatOr(std::string_view part, float fallback);
int IntOr(std::string_view part, int fallback);

// "x/y/z" and "x/y".
std::string Join(const Vector3& v);
std::string Join(const Vector2& v);

// The vector of the first parts of a "/" text with at least that many parts; a part that does not
// read gives 0. Fewer parts give the zero vector.
Vector3 ReadVector3(std::string_view text);
Vector2 ReadVector2(std::string_view text);

} // namespace ew::game::SaveText
