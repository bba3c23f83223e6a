#pragma once
// The bot's shopping: once the builder and the campfire are done, a bot with the coins for it
// opens the shop with its button, picks food from the supplies, says yes, looks at the shop a
// moment and closes it again. It plays only through the on-screen controls; without the coins it
// never opens the shop.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <optional>
#include <string>

namespace ew::content {

class BotShopping final : public Component {
public:
    enum class Step : int {
        Waiting,  // for a settled player and the builder to finish
        Open,     // tap the shop's button
        Category, // tap the supplies
        Offer,    // tap the food
        Confirm,  // tap yes
        Browse,   // a look at what the shop has
        Close,    // tap the close button
        Done,
    };
    // What it buys, and the category button it sits under.
    static constexpr const char* kItem = "Cooked Meat";
    static constexpr const char* kCategory = "SUPPLIES";
    static constexpr float kBrowseSeconds = 4.f;

    bool Busy() const { return m_Step != Step::Waiting && m_Step != Step::Done; }
    Step CurrentStep() const { return m_Step; }
    int Bought() const { return m_Bought; }
    // Why it did not buy; empty while it may still.
    const std::string& GaveUp() const { return m_GaveUp; }

protected:
    void Update() override;

private:
    void Go(Step step);
    void Stop(std::string why);
    bool TapObject(const std::string& objectName);
    std::optional<Vector2> CenterOf(const std::string& objectName) const;

    Step m_Step = Step::Waiting;
    float m_InStep = 0.f;
    float m_Playing = 0.f;
    int m_TapFrames = -1; // frames the finger has been down; -1 when up
    double m_LastTap = -1.0;
    int m_CoinsBefore = 0;
    int m_Bought = 0;
    std::string m_GaveUp;
};

// Put beside the wandering bot, on its object.
BotShopping& StartBotShopping(Component& bot);

} // namespace ew::content
