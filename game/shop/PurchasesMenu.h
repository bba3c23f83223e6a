#pragma once
// The shop's category buttons: every CategoryButton among the menu's children. The selected one
// gets the highlight behind it and names the category above the offers.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"
#include "game/core/Value.h"

#include <vector>

namespace ew {
class SceneObject;
class Text;
} // namespace ew

namespace ew::game {

class CategoryButton;

class PurchasesMenu : public Component {
public:
    Value<Ref<CategoryButton>> SelectedCategory;

    Ref<CategoryButton> m_FirstSelected;
    // Drawn behind the selected button; optional.
    ObjectTemplate m_SelectionHighlight;
    Ref<Text> m_CategoryName;
    std::vector<Ref<CategoryButton>> m_Categories;
    Ref<SceneObject> m_SpawnedBackground;
    // The offers panel.
    Ref<SceneObject> itemsList;

    void On_CategorySelected(CategoryButton& category);

protected:
    void Awake() override;
    void Start() override;
};

} // namespace ew::game
