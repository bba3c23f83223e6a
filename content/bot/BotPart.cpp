/*
 * Finds who holds the screen by asking the bot's parts in turn: the first match is returned, and
 * null means there is none.
 */
#include "content/bot/BotPart.h"

namespace ew::content {

const BotPart* ScreenHolder(const SceneObject& bot, const Component* asking) {
    for (const BotPart* part : bot.GetComponents<BotPart>())
        if (part != asking && part->HasScreen()) return part;
    return nullptr;
}

const BotPart* ControlsHolder(const SceneObject& bot) {
    for (const BotPart* part : bot.GetComponents<BotPart>())
        if (part->WorksControls() && part->HasScreen()) return part;
    return nullptr;
}

} // namespace ew::content
