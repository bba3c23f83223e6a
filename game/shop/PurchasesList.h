#pragma once
// The shop's offers: one per item definition with a price above 0, made once when the list starts,
// grouped by the item database's categories, and filtered by the selected category button.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"
#include "game/core/Message.h"
#include "game/items/ItemDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace ew {
class RectNode;
class SceneObject;
} // namespace ew

namespace ew::game {

class PurchasesManager;
class PurchasesMenu;

// One item database category with the offers made for it.
struct ShopObjectHolder {
    std::string m_Name;
    std::vector<Ref<SceneObject>> m_ObjectList;

    void ActivateObjects(bool active) const;
};

class PurchasesList : public Component {
public:
    // Sent once all offers exist.
    Message<> RecipesGenerated;

    std::shared_ptr<const ItemDatabase> m_ItemDatabase;
    Ref<PurchasesManager> m_PurchasesManager;
    Ref<PurchasesMenu> m_PurchasesMenu;
    // The content area the offers go under (scrolled; its top is at anchored y 0).
    Ref<RectNode> m_ListTransform;
    // One offer: its root carries a PurchaseSlot.
    ObjectTemplate m_PurchaseTemplate;
    std::vector<ShopObjectHolder> m_ItemsByCategory;

    void GenerateRecipes();
    // Shows the offers of the selected category button alone.
    void Filter();
    void ScrollToTop();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnChanged_SelectedCategory();
    bool m_Generated = false;
};

} // namespace ew::game
