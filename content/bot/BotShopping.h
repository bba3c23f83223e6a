#pragma once
// The bot's shopping: once the builder and the campfire are done, a bot with the coins for it
// opens the shop with its button, picks food from the supplies, says yes, looks at the shop a
// moment and closes it again. It plays only through the on-screen controls; without the coins it
// never opens the shop.
#include "content/bot/BotPart.h"
#include "engine/math/MathTypes.h"

#include <optional>
#include <string>

namespace ew::content {

enum class BotShoppingStep : int {
    Waiting,  // for a settled player and the builder to finish
    Open,     // tap the shop's button
    Category, // tap the supplies
    Offer,    // tap the food
    Confirm,  // tap yes
    Browse,   // a look at what the shop has
    Close,    // tap the close button
    Done,
};

class BotShopping final : public BotSteps<BotShoppingStep> {
public:
    // What it buys, and the category button it sits under.
    static constexpr const char* kItem = "Cooked Meat";
    static constexpr const char* kCategory = "SUPPLIES";
    static constexpr float kBrowseSeconds = 4.f;

    BotShopping();

    int Bought() const { return m_Bought; }

protected:
    void Update() override;
    void OnStop() override;
    bool WorksControls() const override { return false; }

private:
    bool TapObject(const std::string& objectName);
    std::optional<Vector2> CenterOf(const std::string& objectName) const;

    float m_Playing = 0.f;
    int m_TapFrames = -1; // frames the finger has been down; -1 when up
    double m_LastTap = -1.0;
    int m_CoinsBefore = 0;
    int m_Bought = 0;
};

// Put beside the wandering bot, on its object.
BotShopping& StartBotShopping(Component& bot);

} // namespace ew::content
