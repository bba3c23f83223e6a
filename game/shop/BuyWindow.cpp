/*
 * Holds the offer in question between the press on it and the answer. Ask stores the slot and
 * opens the panel; Buy and Hide both forget the slot and close it.
 */
#include "game/shop/BuyWindow.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/shop/PurchaseSlot.h"
#include "game/shop/PurchasesManager.h"

namespace ew::game {

std::string BuyWindow::Question(const std::string& offerName) {
    return "Do you really want to buy \"" + offerName + "\"?";
}

void BuyWindow::Ask(PurchaseSlot& slot) {
    if (Text* text = description.Get()) text->SetText(Question(slot.m_ItemName));
    inspectedSlot = Ref<PurchaseSlot>(slot);
    if (SceneObject* panel = message.Get()) panel->SetActive(true);
}

void BuyWindow::Buy() {
    PurchaseSlot* slot = inspectedSlot.Get();
    PurchasesManager* manager = purchasesManager.Get();
    // If the slot or the manager is gone, nothing is bought, yet the panel still closes.
    if (slot && manager) manager->BuyItem(*slot);
    // Forgotten at once, so a second yes without a new Ask buys nothing.
    inspectedSlot.Reset();
    if (SceneObject* panel = message.Get()) panel->SetActive(false);
}

void BuyWindow::Hide() {
    if (Text* text = description.Get()) text->SetText("-");
    inspectedSlot.Reset();
    if (SceneObject* panel = message.Get()) panel->SetActive(false);
}

} // namespace ew::game
