#pragma once
// The on-screen buttons' layout: restored from the stored text whenever the buttons are shown,
// saved from where they are, and reset to their authored places. The layout editor and the game's
// on-screen controls carry one each, over the same buttons in the same order.
//
// The stored text is one entry per button, in order: x "/" y "|" (the button's anchored position,
// as in 120/-45.5|300/80|). It is outside input: an entry that does not read as two numbers
// leaves its button where it is, and the load says so in one warning.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ew {
class RectNode;
}

namespace ew::game {

class SetButtonsManager final : public Component {
public:
    static constexpr const char* kLayoutKey = "CUSTOM_BUTTONS_POS";

    // ---- authored, in the same order
    std::vector<Ref<RectNode>> m_ButtonsRT;
    std::vector<Vector2> m_DefaultPos;

    // Writes where every button is now.
    void SaveCustomPos();
    // Every button back at its default; the stored layout is deleted.
    void SetDefaultPos();

    // One entry of the layout text per button, in order.
    static std::string LayoutText(const std::vector<Vector2>& positions);
    // The positions a layout text gives, entry by entry: none for an empty entry or one that does
    // not read as two numbers. `unreadable` gets the numbers of the entries that did not read.
    static std::vector<std::optional<Vector2>> ReadLayout(std::string_view text, std::vector<int>* unreadable = nullptr);

protected:
    void OnEnable() override;

private:
    void ApplyStoredLayout();
};

} // namespace ew::game
