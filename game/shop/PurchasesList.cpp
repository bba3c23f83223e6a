/*
 * Builds the shop's offers once and afterwards only switches them on and off. Awake subscribes to
 * the menu's selected category, Start creates the offers grouped by database category, and each
 * later change of selection filters the groups and scrolls back to the top. The groups in
 * m_ItemsByCategory are the shared state: generation fills them and filtering reads them.
 */
#include "game/shop/PurchasesList.h"

#include "engine/core/Core.h"
#include "engine/ui/RectNode.h"
#include "game/shop/PurchaseSlot.h"
#include "game/shop/PurchasesManager.h"
#include "game/shop/PurchasesMenu.h"
#include "game/frontend/CategoryButton.h"

namespace ew::game {

void ShopObjectHolder::ActivateObjects(bool active) const {
    // An offer destroyed in the meantime leaves an empty reference, which is skipped.
    for (const Ref<SceneObject>& object : m_ObjectList)
        if (SceneObject* o = object.Get()) o->SetActive(active);
}

void PurchasesList::Awake() {
    if (PurchasesMenu* menu = m_PurchasesMenu.Get())
        menu->SelectedCategory.AddChangeListener(Callback<>(*this, &PurchasesList::OnChanged_SelectedCategory));
}

void PurchasesList::OnDestroy() {
    // Removal passes a callback built from the same object and method as the one added in Awake;
    // keep the two alike.
    if (PurchasesMenu* menu = m_PurchasesMenu.Get())
        menu->SelectedCategory.RemoveChangeListener(Callback<>(*this, &PurchasesList::OnChanged_SelectedCategory));
}

void PurchasesList::Start() {
    GenerateRecipes();
    ScrollToTop();
}

void PurchasesList::GenerateRecipes() {
    if (m_Generated) return;
    // Set before the checks, so a run that fails on a missing reference is not repeated by a later
    // call.
    m_Generated = true;
    PurchasesManager* manager = m_PurchasesManager.Get();
    RectNode* content = m_ListTransform.Get();
    if (!m_ItemDatabase || !manager || !content || !m_PurchaseTemplate.build) {
        GetLog().Error("[PurchasesList] - The item database, the shop, the content area and the offer template are all "
                       "needed; the shop offers nothing");
        return;
    }
    Transform& area = content->GetTransform();
    for (const ItemCategory& category : m_ItemDatabase->Categories()) {
        // The reference stays valid because the vector grows again only in the next round of the
        // loop. A category without offers still gets its group.
        ShopObjectHolder& holder = m_ItemsByCategory.emplace_back(ShopObjectHolder{category.m_Name, {}});
        for (const auto& item : category.Items()) {
            if (!item || !item->Purchase() || item->Purchase()->Price() <= 0) continue;
            SceneObject* offer = GetApp().Instantiate(m_PurchaseTemplate, area.Position(), area.Rotation(), &area);
            auto* slot = offer ? offer->GetComponent<PurchaseSlot>() : nullptr;
            if (!slot) {
                GetLog().Error("[PurchasesList] - The offer template has no PurchaseSlot");
                if (offer) GetApp().Destroy(*offer);
                // Ends the whole run, since each further offer would come from the same template.
                return;
            }
            offer->SetName(fmt::format("Purchase Slot ({0})", item->Name()));
            slot->ShowPurchaseItem(*manager, item);
            holder.m_ObjectList.emplace_back(*offer);
        }
    }
    RecipesGenerated.Send();
    // The menu may have picked its category before the offers existed.
    Filter();
}

void PurchasesList::Filter() {
    PurchasesMenu* menu = m_PurchasesMenu.Get();
    // Without a menu or a selected button this is null, and then every group is hidden.
    CategoryButton* selected = menu ? menu->SelectedCategory.Get().Get() : nullptr;
    for (const ShopObjectHolder& holder : m_ItemsByCategory)
        holder.ActivateObjects(selected && selected->HasCategory(holder.m_Name));
}

void PurchasesList::ScrollToTop() {
    // Only the vertical scroll is reset; x keeps its value.
    if (RectNode* content = m_ListTransform.Get())
        content->SetAnchoredPosition(Vector2(content->AnchoredPosition().x, 0.f));
}

void PurchasesList::OnChanged_SelectedCategory() {
    Filter();
    ScrollToTop();
}

} // namespace ew::game
