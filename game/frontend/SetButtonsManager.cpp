/*
 * Stores, restores and resets the positions of the on-screen buttons as one text in the
 * preferences. SaveCustomPos builds the text with LayoutText; on enable, ApplyStoredLayout reads
 * it back through ReadLayout. Buttons and entries are matched by index alone, so reordering
 * m_ButtonsRT would give stored positions to the wrong buttons.
 */
#include "game/frontend/SetButtonsManager.h"

#include "engine/base/NumberText.h"
#include "engine/core/Core.h"
#include "engine/ui/RectNode.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace ew::game {
namespace {

// Neither a layout nor a number: tells a text of another kind from an empty one.
constexpr std::string_view kNotText = "\x01";

// Keeps empty parts and returns at least one part: a||b split at | gives a, an empty part and b.
// The parts are views into the text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

} // namespace

std::string SetButtonsManager::LayoutText(const std::vector<Vector2>& positions) {
    std::string text;
    for (const Vector2& p : positions) text += FormatFloatExact(p.x) + "/" + FormatFloatExact(p.y) + "|";
    return text;
}

std::vector<std::optional<Vector2>> SetButtonsManager::ReadLayout(std::string_view text, std::vector<int>* unreadable) {
    std::vector<std::string_view> entries = Split(text, '|');
    // The text ends with "|": nothing follows the last entry.
    if (!entries.empty() && entries.back().empty()) entries.pop_back();
    std::vector<std::optional<Vector2>> positions;
    for (std::string_view entry : entries) {
        // The empty slot is added first, so a skipped or unreadable entry still takes up its index
        // and those after it do not shift.
        positions.emplace_back();
        if (entry.empty()) continue;
        const std::vector<std::string_view> parts = Split(entry, '/');
        Vector2 p{0.f};
        // Both numbers must parse before the slot is filled: 120/-45.5 gives (120, -45.5), while
        // 120 alone is reported by its index. Parts after the second are ignored.
        if (parts.size() >= 2 && ParseFloat(parts[0], p.x) && ParseFloat(parts[1], p.y)) positions.back() = p;
        else if (unreadable) unreadable->push_back(static_cast<int>(positions.size()) - 1);
    }
    return positions;
}

void SetButtonsManager::OnEnable() { ApplyStoredLayout(); }

void SetButtonsManager::ApplyStoredLayout() {
    Preferences& prefs = GetApp().Prefs();
    if (!prefs.HasKey(kLayoutKey)) return;
    // The marker is the fallback here, so getting it back means the key exists but holds no text.
    const std::string text = prefs.GetString(kLayoutKey, kNotText);
    if (text == kNotText) {
        GetLog().Warning("[SetButtonsManager] - The stored \"{}\" is not a text; the buttons keep their places", kLayoutKey);
        return;
    }
    std::vector<int> unreadable;
    const std::vector<std::optional<Vector2>> positions = ReadLayout(text, &unreadable);
    // Stops at the shorter of the two: surplus entries are ignored, and buttons without an entry
    // keep their places.
    for (std::size_t i = 0; i < positions.size() && i < m_ButtonsRT.size(); ++i)
        if (RectNode* button = m_ButtonsRT[i].Get(); button && positions[i]) button->SetAnchoredPosition(*positions[i]);
    if (!unreadable.empty())
        GetLog().Warning("[SetButtonsManager] - Entries {} of the stored \"{}\" do not read as x/y; those buttons stay where they are",
                         fmt::join(unreadable, ", "), kLayoutKey);
}

void SetButtonsManager::SaveCustomPos() {
    std::vector<Vector2> positions;
    // An unset button still writes 0/0, which keeps the entries after it at their own index.
    for (const Ref<RectNode>& button : m_ButtonsRT) positions.push_back(button ? button->AnchoredPosition() : Vector2(0.f));
    Preferences& prefs = GetApp().Prefs();
    prefs.SetString(kLayoutKey, LayoutText(positions));
    prefs.Save();
}

void SetButtonsManager::SetDefaultPos() {
    if (m_DefaultPos.size() != m_ButtonsRT.size())
        GetLog().Warning("[SetButtonsManager] - {} buttons but {} default places; the rest stay where they are", m_ButtonsRT.size(),
                         m_DefaultPos.size());
    for (std::size_t i = 0; i < m_ButtonsRT.size() && i < m_DefaultPos.size(); ++i)
        if (RectNode* button = m_ButtonsRT[i].Get()) button->SetAnchoredPosition(m_DefaultPos[i]);
    Preferences& prefs = GetApp().Prefs();
    // Deleted and not overwritten with the defaults, so the next enable finds no key and moves
    // nothing.
    prefs.DeleteKey(kLayoutKey);
    prefs.Save();
}

} // namespace ew::game
