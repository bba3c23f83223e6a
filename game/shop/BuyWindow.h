#pragma once
// The shop's confirmation: asks whether to buy the pressed offer, and buys it on yes.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace ew {
class SceneObject;
class Text;
} // namespace ew

namespace ew::game {

class PurchaseSlot;
class PurchasesManager;

class BuyWindow : public Component {
public:
    Ref<PurchasesManager> purchasesManager;
    Ref<Text> description;
    // The confirmation panel.
    Ref<SceneObject> message;
    Ref<PurchaseSlot> inspectedSlot;

    void Ask(PurchaseSlot& slot);
    // Yes.
    void Buy();
    // No.
    void Hide();

    // The question asked for an offer's name text.
    static std::string Question(const std::string& offerName);
};

} // namespace ew::game
