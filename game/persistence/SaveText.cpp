/*
 * Cuts record text at a separator and turns the parts into numbers and vectors, with the caller's
 * fallback wherever a part does not parse. The parts are views into the caller's text, so that
 * text has to outlive them.
 */
#include "game/persistence/SaveText.h"

#include "engine/base/NumberText.h"

namespace ew::game::SaveText {

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        // An empty text ends here at once and gives one empty part, so the result always has at
        // least one.
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

float FloatOr(std::string_view part, float fallback) {
    float value = 0.f;
    return ParseFloat(part, value) ? value : fallback;
}

int IntOr(std::string_view part, int fallback) {
    int value = 0;
    return ParseInt(part, value) ? value : fallback;
}

std::string Join(const Vector3& v) { return FormatFloat(v.x) + "/" + FormatFloat(v.y) + "/" + FormatFloat(v.z); }
std::string Join(const Vector2& v) { return FormatFloat(v.x) + "/" + FormatFloat(v.y); }

Vector3 ReadVector3(std::string_view text) {
    const std::vector<std::string_view> parts = Split(text, '/');
    // Parts after the third are ignored: "1/2/3/4" reads as (1, 2, 3).
    if (parts.size() < 3) return Vector3(0.f);
    return Vector3(FloatOr(parts[0], 0.f), FloatOr(parts[1], 0.f), FloatOr(parts[2], 0.f));
}

Vector2 ReadVector2(std::string_view text) {
    const std::vector<std::string_view> parts = Split(text, '/');
    if (parts.size() < 2) return Vector2(0.f);
    return Vector2(FloatOr(parts[0], 0.f), FloatOr(parts[1], 0.f));
}

} // namespace ew::game::SaveText
