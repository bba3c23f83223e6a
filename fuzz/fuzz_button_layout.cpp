// The stored layout of the on-screen buttons, read as the buttons are shown. Every position it
// gives is finite, an entry it reports unreadable gives none, and what it gives writes a layout
// that reads back to the very same positions.
#include "game/frontend/SetButtonsManager.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using ew::game::SetButtonsManager;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<int> unreadable;
    const std::vector<std::optional<ew::Vector2>> positions = SetButtonsManager::ReadLayout(text, &unreadable);

    int previous = -1;
    for (const int index : unreadable) {
        if (index <= previous || index >= static_cast<int>(positions.size())) std::abort();
        if (positions[static_cast<std::size_t>(index)]) std::abort();
        previous = index;
    }
    std::vector<ew::Vector2> read;
    for (const auto& position : positions) {
        if (!position) continue;
        if (!std::isfinite(position->x) || !std::isfinite(position->y)) std::abort();
        read.push_back(*position);
    }

    std::vector<int> again;
    const auto back = SetButtonsManager::ReadLayout(SetButtonsManager::LayoutText(read), &again);
    if (!again.empty() || back.size() != read.size()) std::abort();
    for (std::size_t i = 0; i < read.size(); ++i)
        if (!back[i] || back[i]->x != read[i].x || back[i]->y != read[i].y) std::abort();
    return 0;
}
