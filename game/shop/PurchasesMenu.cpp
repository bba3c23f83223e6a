/*
 * Gathers the category buttons and turns a press on one into the shop's current category. Awake
 * finds the buttons and listens to them, Start creates the highlight and makes the first
 * selection, and On_CategorySelected updates the highlight, the label and SelectedCategory, whose
 * listeners refilter the offers.
 */
#include "game/shop/PurchasesMenu.h"

#include "engine/core/Core.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/Text.h"
#include "game/frontend/CategoryButton.h"

namespace ew::game {

void PurchasesMenu::Awake() {
    for (CategoryButton* category : GetComponentsInChildren<CategoryButton>(true)) m_Categories.emplace_back(*category);
    if (m_Categories.empty()) {
        GetLog().Warning("No categories were found as children, this menu is useless!");
        return;
    }
    for (const Ref<CategoryButton>& category : m_Categories)
        category->Selected.AddListener(Callback<CategoryButton&>(*this, &PurchasesMenu::On_CategorySelected));
}

void PurchasesMenu::Start() {
    if (m_Categories.empty()) return;
    if (m_SelectionHighlight.build) {
        // The highlight goes under the buttons' own parent, because the anchors and position
        // copied from a button only mean the same place under the same parent.
        SceneObject* buttons = m_Categories.front()->GetObject().Parent();
        Transform* parent = buttons ? &buttons->GetTransform() : &GetTransform();
        if (SceneObject* highlight = GetApp().Instantiate(m_SelectionHighlight, parent->Position(), parent->Rotation(), parent)) {
            highlight->GetTransform().SetLocalScale(Vector3(1.f));
            highlight->SetActive(false);
            m_SpawnedBackground = Ref<SceneObject>(*highlight);
        }
    }
    // Comes after the highlight is made, so the first selection can already place it.
    if (CategoryButton* first = m_FirstSelected.Get()) On_CategorySelected(*first);
}

void PurchasesMenu::On_CategorySelected(CategoryButton& category) {
    if (SceneObject* highlight = m_SpawnedBackground.Get()) {
        if (!highlight->ActiveSelf()) highlight->SetActive(true);
        // Earlier siblings are drawn first, which keeps the highlight behind the buttons.
        highlight->GetTransform().SetAsFirstSibling();
        auto* node = highlight->GetComponent<RectNode>();
        auto* button = category.GetComponent<RectNode>();
        if (node && button) {
            node->SetAnchors(button->AnchorMin(), button->AnchorMax());
            node->SetPivot(button->Pivot());
            node->SetAnchoredPosition(button->AnchoredPosition());
        } else {
            // Without a RectNode on both sides there is no layout to copy, so the world position
            // is used.
            highlight->GetTransform().SetPosition(category.GetTransform().Position());
        }
    }
    if (Text* label = m_CategoryName.Get()) label->SetText(category.m_DisplayName);
    SelectedCategory.Set(Ref<CategoryButton>(category));
    if (SceneObject* list = itemsList.Get()) list->SetActive(true);
}

} // namespace ew::game
