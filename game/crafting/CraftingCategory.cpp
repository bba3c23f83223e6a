/*
 * Announces this category through Selected when its button is clicked, and tells whether an item
 * category's name, matched exactly, belongs to it.
 */
#include "game/crafting/CraftingCategory.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace ew::game {

bool CraftingCategory::HasCategory(std::string_view name) const {
    return std::find(m_CorrespondingCategories.begin(), m_CorrespondingCategories.end(), name) !=
           m_CorrespondingCategories.end();
}

void CraftingCategory::Select() { Selected.Send(*this); }

void CraftingCategory::Awake() {
    Button* button = GetComponent<Button>();
    // A non-zero listener id means the click is already hooked, so a repeated call adds no second
    // listener.
    if (!button || m_ClickListener) return;
    Ref<CraftingCategory> self(this);
    m_ClickListener = button->onClick.AddListener([self] {
        if (CraftingCategory* category = self.Get()) category->Select();
    });
}

} // namespace ew::game
