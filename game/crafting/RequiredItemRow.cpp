/*
 * Writes one requirement into the row's four texts, any of which may be unassigned.
 */
#include "game/crafting/RequiredItemRow.h"

#include "engine/ui/Text.h"

namespace ew::game {

namespace {
void Show(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.Get()) t->SetText(value);
}
} // namespace

void RequiredItemRow::Set(int amount, const std::string& type, int total, int have) {
    // The item name alone decides whether the row is blank; the numbers are then ignored and the
    // colour is left alone.
    const bool blank = type.empty();
    Show(m_Amount, blank ? "" : std::to_string(amount));
    Show(m_Type, type);
    Show(m_Total, blank ? "" : std::to_string(total));
    Show(m_Have, blank ? "" : std::to_string(have));
    if (Text* haveText = m_Have.Get(); haveText && !blank)
        haveText->SetColor(have < total ? m_DontHaveEnoughColor : m_HaveEnoughColor);
}

} // namespace ew::game
