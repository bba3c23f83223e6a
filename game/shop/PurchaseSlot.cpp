/*
 * Fills one shop offer from an item definition and passes a press on to the shop that made it. The
 * price and amount are cached here, and the purchase later reads them from the slot.
 */
#include "game/shop/PurchaseSlot.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/shop/PurchasesManager.h"

#include <utility>

namespace ew::game {

std::string PurchaseSlot::OfferName(const ItemData& item) {
    std::string name = item.DisplayName();
    const int amount = item.Purchase() ? item.Purchase()->Amount() : 0;
    // An amount of 5 gives the display name followed by a white "x5"; amounts 0 and 1 add nothing.
    if (amount >= 2) name += " <color=#ffffffff>x" + std::to_string(amount) + "</color>";
    return name;
}

void PurchaseSlot::ShowPurchaseItem(PurchasesManager& manager, std::shared_ptr<const ItemData> item) {
    purchasesManager = Ref<PurchasesManager>(manager);
    Result = std::move(item);
    if (!Result) return;
    // An item without purchase data falls back to a default Purchase.
    const Purchase purchase = Result->Purchase().value_or(Purchase{});
    m_ItemPrice = purchase.Price();
    m_ItemAmount = purchase.Amount();
    m_ItemName = OfferName(*Result);
    if (Text* label = m_PurchaseName.Get()) label->SetText(m_ItemName);
    if (Image* icon = m_IconHolder.Get()) icon->SetSprite(Result->Icon());
    if (Text* price = m_PriceHolder.Get()) price->SetText(std::to_string(m_ItemPrice));
}

void PurchaseSlot::Select() {
    if (PurchasesManager* manager = purchasesManager.Get()) manager->SelectItem(*this);
}

} // namespace ew::game
