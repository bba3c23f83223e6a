/*
 * Restarts a countdown at kSeconds whenever the component is enabled.
 */
#include "game/player/RespawnTimer.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

#include <string>

namespace ew::game {

void RespawnTimer::OnEnable() {
    time = kSeconds;
    StartRoutine(C_Count());
}

Routine RespawnTimer::C_Count() {
    while (time > 0) {
        // The fixed "00:0" leaves room for one digit, so kSeconds must stay below 10.
        if (Text* text = timerText.Get()) text->SetText("00:0" + std::to_string(time));
        co_await WaitSeconds{1.f};
        --time;
    }
    GetObject().SetActive(false);
}

} // namespace ew::game
