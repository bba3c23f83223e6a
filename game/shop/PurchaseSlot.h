#pragma once
// One offer of the shop: an item definition with its price, shown as name, icon and price. Made
// from the offer template when the shop's list starts; pressing it asks to buy.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/items/ItemData.h"

#include <memory>
#include <string>

namespace ew {
class Image;
class Text;
} // namespace ew

namespace ew::game {

class PurchasesManager;

class PurchaseSlot : public Component {
public:
    std::shared_ptr<const ItemData> Result;
    Ref<Text> m_PurchaseName;
    Ref<Image> m_IconHolder;
    Ref<Text> m_PriceHolder;
    // The display name, and the count in white when one purchase gives more than one item.
    std::string m_ItemName;
    int m_ItemPrice = 0;
    int m_ItemAmount = 0;
    Ref<PurchasesManager> purchasesManager;

    // The offer's button.
    void Select();
    void ShowPurchaseItem(PurchasesManager& manager, std::shared_ptr<const ItemData> item);

    // The offer's name text for an item: its display name, then " x<amount>" in white for 2 or more.
    static std::string OfferName(const ItemData& item);
};

} // namespace ew::game
