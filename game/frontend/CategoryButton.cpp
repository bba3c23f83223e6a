/*
 * Turns a press of the object's Button into the Selected message, and answers which item
 * categories the button covers.
 */
#include "game/frontend/CategoryButton.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace ew::game {

bool CategoryButton::HasCategory(std::string_view name) const {
    return std::find(m_CorrespondingCategories.begin(), m_CorrespondingCategories.end(), name) !=
           m_CorrespondingCategories.end();
}

void CategoryButton::Select() { Selected.Send(*this); }

void CategoryButton::Awake() {
    Button* button = GetComponent<Button>();
    // The kept listener id stops a second Awake from subscribing again, which would send Selected
    // twice a press.
    if (!button || m_ClickListener) return;
    Ref<CategoryButton> self(this);
    m_ClickListener = button->onClick.AddListener([self] {
        if (CategoryButton* category = self.Get()) category->Select();
    });
}

} // namespace ew::game
