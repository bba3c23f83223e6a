/*
 * Passes the selection events of a list entry on to outside callbacks together with the slot
 * itself, so one handler can serve many slots. The base class handles each event first.
 */
#include "game/crafting/RecipeSlot.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace ew::game {

void RecipeSlot::ShowItem(std::shared_ptr<const ItemData> item) {
    Result = std::move(item);
    // A null item clears Result but leaves the name and icon as they were.
    if (!Result) return;
    if (Text* name = m_RecipeName.Get()) name->SetText(Result->DisplayName());
    if (Image* icon = m_Icon.Get()) icon->SetSprite(Result->m_Icon);
}

void RecipeSlot::OnPointerUp(PointerEventData& e) {
    Selectable::OnPointerUp(e);
    PointerUp.Invoke(e, *this);
}

void RecipeSlot::OnDeselect(BaseEventData& e) {
    Selectable::OnDeselect(e);
    E_Deselect.Invoke(e, *this);
}

} // namespace ew::game
