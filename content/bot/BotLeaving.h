#pragma once
// The bot's way out of the room: asked to leave, it waits until no other part has the screen, taps
// the Pause button, then Leave, and waits for the menu. Only through the on-screen buttons.
#include "content/bot/BotHands.h"
#include "content/bot/BotPart.h"

namespace ew::content {

enum class BotLeavingStep : int { Waiting, OpenPause, Leave, Leaving, Done };

class BotLeaving final : public BotSteps<BotLeavingStep> {
public:
    BotLeaving();

    // Leaves as soon as the screen is free; nothing when it is already on its way or done.
    void Leave() { m_Asked = true; }
    // It left the room through the pause screen and is back in the menu.
    bool Left() const { return m_Left; }

protected:
    void Update() override;
    void OnDisable() override;
    void OnGo(Step step) override;
    void OnStop() override;

private:
    BotHands m_Hands;
    bool m_Asked = false;
    bool m_Left = false;
};

// Put beside the wandering bot, on its object.
BotLeaving& StartBotLeaving(Component& bot);

} // namespace ew::content
