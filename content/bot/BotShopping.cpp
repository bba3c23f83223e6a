#include "content/bot/BotShopping.h"

#include "content/bot/BotBuilding.h"
#include "content/bot/BotStations.h"
#include "content/screens/ShopScreen.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/core/GameStatics.h"
#include "game/core/MonoSingleton.h"
#include "game/frontend/MessageManager.h"
#include "game/items/InventoryController.h"
#include "game/shop/MoneyManager.h"
#include "game/shop/PurchaseSlot.h"
#include "game/shop/PurchasesManager.h"

namespace ew::content {
namespace {

constexpr int kShopTapFinger = 31;
constexpr float kShopSettleSeconds = 2.f;
constexpr float kTapPause = 0.4f;
constexpr float kShopStepTimeout = 6.f;

std::string OfferName() { return std::string("Purchase Slot (") + BotShopping::kItem + ")"; }

game::PurchasesManager* Shop(App& app) { return game::MonoSingleton<game::PurchasesManager>::Instance(app); }

} // namespace

BotShopping::BotShopping() : BotSteps("[BotShopping] - Not shopping") {}

void BotShopping::OnStop() {
    if (m_TapFrames >= 0) GetInput(GetApp()).EndTouch(kShopTapFinger);
    m_TapFrames = -1;
    // A shop left open would keep the other halves off the controls.
    if (game::PurchasesManager* shop = Shop(GetApp()); shop && shop->active && Busy()) shop->Close();
}

std::optional<Vector2> BotShopping::CenterOf(const std::string& objectName) const {
    SceneObject* o = GetApp().Scenes().ActiveScene().FindObject(objectName);
    auto* node = o ? o->GetComponent<RectNode>() : nullptr;
    if (!node) return std::nullopt;
    return node->ScreenCenter();
}

bool BotShopping::TapObject(const std::string& objectName) {
    // A pause before each tap, so the one before has been seen and answered.
    if (m_TapFrames >= 0 || m_InStep < kTapPause || Time().Time() - m_LastTap < kTapPause) return false;
    GetUi(GetApp()).ApplyLayouts();
    const auto at = CenterOf(objectName);
    if (!at || !GetInput(GetApp()).BeginTouch(kShopTapFinger, *at)) return false;
    m_TapFrames = 0;
    m_LastTap = Time().Time();
    return true;
}

void BotShopping::Update() {
    App& app = GetApp();
    // A tap lasts two frames: down seen at the start of one, up at the start of the next.
    if (m_TapFrames >= 0 && ++m_TapFrames >= 2) {
        GetInput(app).EndTouch(kShopTapFinger);
        m_TapFrames = -1;
    }
    game::PurchasesManager* shop = Shop(app);
    game::MoneyManager* wallet = shop ? shop->moneyManager.Get() : nullptr;
    if (!game::GameStatics::Of(app).LocalPlayer.Get() || !wallet) {
        if (Busy()) Stop("the player or the shop went away");
        m_Playing = 0.f;
        return;
    }
    m_InStep += Time().DeltaTime();
    // Browsing takes as long as it takes.
    if (m_Step != Step::Browse && OutOfTime(kShopStepTimeout)) return;

    switch (m_Step) {
    case Step::Waiting: {
        m_Playing += Time().DeltaTime();
        // One bot at a time has its fingers on the screen: the shop comes after the shelter and
        // the campfire.
        const auto* building = GetComponent<BotBuilding>();
        const auto* stations = GetComponent<BotStations>();
        if (m_Playing < kShopSettleSeconds || (building && building->CurrentStep() != BotBuilding::Step::Done) ||
            (stations && stations->CurrentStep() != BotStations::Step::Done) || ScreenHolder(GetObject(), this))
            return;
        // Only from the game screen itself: not while another screen has it.
        if (!CenterOf(kShopButtonName) || !game::InventoryIsClosed(app)) return;
        const game::PurchaseSlot* offer = nullptr;
        for (const auto* slot : app.Scenes().ActiveScene().FindComponents<game::PurchaseSlot>(true))
            if (slot->GetObject().Name() == OfferName()) offer = slot;
        if (!offer) return Stop(fmt::format("the shop offers no {}", kItem));
        if (wallet->money < offer->m_ItemPrice) return Stop(fmt::format("{} coins buy no {}", wallet->money, kItem));
        m_CoinsBefore = wallet->money;
        return Go(Step::Open);
    }
    case Step::Open:
        if (shop->active) return Go(Step::Category);
        // Another screen came up first: wait for the game screen again.
        if (!CenterOf(kShopButtonName)) return Go(Step::Waiting);
        TapObject(kShopButtonName);
        return;
    case Step::Category:
        if (TapObject(std::string(kCategory) + " Category")) Go(Step::Offer);
        return;
    case Step::Offer:
        if (TapObject(OfferName())) Go(Step::Confirm);
        return;
    case Step::Confirm:
        if (wallet->money < m_CoinsBefore) {
            ++m_Bought;
            GetLog().Info("[BotShopping] - Bought {} for {} coins", kItem, m_CoinsBefore - wallet->money);
            return Go(Step::Browse);
        }
        if (shop->message && !shop->message->OpenBoxes().empty()) return Stop("the shop refused the purchase");
        TapObject(kShopYesName);
        return;
    case Step::Browse:
        if (m_InStep >= kBrowseSeconds) Go(Step::Close);
        return;
    case Step::Close:
        if (!shop->active) return Stop("");
        TapObject("CloseButton");
        return;
    case Step::Done:
        return;
    }
}

BotShopping& StartBotShopping(Component& bot) { return bot.GetObject().AddComponent<BotShopping>(); }

} // namespace ew::content
