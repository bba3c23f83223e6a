/*
 * Collects the category buttons among its children and keeps one of them selected. Awake
 * subscribes to each button's Selected message, Start spawns the highlight beside the buttons and
 * applies the authored first choice, and afterwards button messages and direct callers both end in
 * Select. Select brings the highlight and the shown name in line with the button before it stores
 * the choice in SelectedCategory.
 */
#include "game/crafting/CraftingMenu.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/Text.h"
#include "game/crafting/CraftingCategory.h"

namespace ew::game {

void CraftingMenu::Awake() {
    for (CraftingCategory* category : GetComponentsInChildren<CraftingCategory>(true)) m_Categories.emplace_back(category);
    if (m_Categories.empty()) {
        GetLog().Warning("No categories were found as children, this menu is useless!");
        return;
    }
    for (auto& category : m_Categories)
        category->Selected.AddListener(Callback<CraftingCategory&>(*this, &CraftingMenu::On_CategorySelected));
}

// A button may already be gone at this point, hence the check on each Ref. The callback names the
// same object and method as in Awake, so it matches the one to remove.
void CraftingMenu::OnDestroy() {
    for (auto& category : m_Categories)
        if (category)
            category->Selected.RemoveListener(Callback<CraftingCategory&>(*this, &CraftingMenu::On_CategorySelected));
}

void CraftingMenu::Start() {
    if (m_Categories.empty()) return;
    SceneObject* parent = m_Categories.front()->GetObject().Parent();
    if (m_SelectionHighlight.build && parent) {
        SceneObject* highlight = GetApp().Instantiate(m_SelectionHighlight, Vector3(0.f), Quaternion(1.f, 0.f, 0.f, 0.f),
                                                      &parent->GetTransform());
        if (highlight) {
            RectNode& node = EnsureRectNode(*highlight);
            node.SetScale(1.f);
            // Never pushed about by a layout of the buttons.
            if (!highlight->GetComponent<LayoutElement>()) highlight->AddComponent<LayoutElement>();
            highlight->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
            highlight->SetActive(false);
            m_SpawnedBackground = Ref<SceneObject>(highlight);
        }
    }
    // Runs after the highlight is spawned, so the first choice is framed too. Without a first
    // choice the highlight stays hidden until something is selected.
    if (CraftingCategory* first = m_FirstSelected.Get()) Select(*first);
}

void CraftingMenu::On_CategorySelected(CraftingCategory& category) { Select(category); }

void CraftingMenu::Select(CraftingCategory& category) {
    if (SceneObject* highlight = m_SpawnedBackground.Get()) {
        if (!highlight->ActiveSelf()) highlight->SetActive(true);
        // First among its siblings: drawn behind the buttons.
        highlight->GetTransform().SetAsFirstSibling();
        // The anchored position is measured from the anchors and the pivot, so both are copied
        // from the button before the position is.
        RectNode& node = EnsureRectNode(*highlight);
        const RectNode& button = EnsureRectNode(category.GetObject());
        node.SetAnchors(button.AnchorMin(), button.AnchorMax());
        node.SetPivot(button.Pivot());
        // Its size is the template's: a frame that peeks out round the button.
        node.SetAnchoredPosition(button.AnchoredPosition());
    }
    if (Text* name = m_CategoryName.Get()) name->SetText(category.m_DisplayName);
    SelectedCategory.Set(Ref<CraftingCategory>(category));
}

} // namespace ew::game
