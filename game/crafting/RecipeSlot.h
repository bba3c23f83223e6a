#pragma once
// One entry of the recipe list: the icon and name of a craftable item. It takes the selection
// when pressed, and tells when the pointer is released on it and when it loses the selection.
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "game/core/Callback.h"
#include "game/items/ItemData.h"

#include <memory>

namespace ew {
class Image;
class Text;
} // namespace ew

namespace ew::game {

class RecipeSlot : public Selectable {
public:
    using PointerAction = CallbackList<void(PointerEventData&, RecipeSlot&)>;
    using BaseAction = CallbackList<void(BaseEventData&, RecipeSlot&)>;

    // The item it shows.
    std::shared_ptr<const ItemData> Result;
    Ref<Text> m_RecipeName;
    Ref<Image> m_Icon;

    PointerAction PointerUp;
    BaseAction E_Deselect;

    // Name text = the display name, and the icon.
    void ShowItem(std::shared_ptr<const ItemData> item);

    void OnPointerUp(PointerEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
};

} // namespace ew::game
