/*
 * Matches database category names against the button's own list and turns a click into the
 * Selected message, which carries the button itself.
 */
#include "game/shop/ShopCategory.h"

#include <algorithm>

namespace ew::game {

bool ShopCategory::HasCategory(std::string_view name) const {
    return std::find(m_CorrespondingCategories.begin(), m_CorrespondingCategories.end(), name) !=
           m_CorrespondingCategories.end();
}

void ShopCategory::Awake() {
    Button::Awake();
    Ref<ShopCategory> self(this);
    onClick.AddListener([self] {
        if (ShopCategory* category = self.Get()) category->Selected.Send(category);
    });
}

} // namespace ew::game
