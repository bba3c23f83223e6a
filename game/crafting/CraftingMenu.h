#pragma once
// The crafting screen's category menu: the CraftingCategory buttons among its children, one of
// them selected, with a highlight drawn behind the selected button and its name shown.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"
#include "game/core/Value.h"
#include "game/crafting/CraftingCategory.h"

#include <vector>

namespace ew {
class Text;
}

namespace ew::game {

class CraftingMenu : public Component {
public:
    Value<Ref<CraftingCategory>> SelectedCategory;

    // Authored; each may be left empty.
    Ref<CraftingCategory> m_FirstSelected;
    ObjectTemplate m_SelectionHighlight;
    Ref<Text> m_CategoryName;

    const std::vector<Ref<CraftingCategory>>& Categories() const { return m_Categories; }
    SceneObject* Highlight() const { return m_SpawnedBackground.Get(); }

    void Select(CraftingCategory& category);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void On_CategorySelected(CraftingCategory& category);

    std::vector<Ref<CraftingCategory>> m_Categories;
    Ref<SceneObject> m_SpawnedBackground;
};

} // namespace ew::game
