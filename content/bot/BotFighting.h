#pragma once
// The fighting half of the bot: it keeps the starting item (id 23) in hand, swings it at what it
// faces, and walks up to the nearest rock to have something to swing at. It taps the hotbar and
// the Attack button with its own finger; while it walks up to a rock it tells the walking half
// where to steer and turn instead of the random strokes.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <optional>

namespace ew::content {

class BotFighting final : public Component {
public:
    static constexpr int kStarterItemId = 23;
    // Rocks farther than this are left alone.
    static constexpr float kSeekRange = 25.f;

    struct Approach {
        Vector2 stick{0.f}; // deflection of the movement stick
        float turn = 0.f;   // look-area drag, pixels per second, to the right
        float tilt = 0.f;   // look-area drag, pixels per second, down the screen
    };

    // Where to go now, while walking up to a rock; none leaves the walking to the random strokes.
    std::optional<Approach> Steering() const { return m_Steering; }
    int Swings() const { return m_Swings; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    bool HoldStarter();
    void Seek();
    void Tap(const Vector2& at);

    std::optional<Approach> m_Steering;
    bool m_FingerDown = false;
    Vector2 m_FingerAt{0.f};
    int m_FingerFrames = 0;
    float m_NextSwing = 0.f;
    float m_NextSlotTap = 0.f;
    float m_WanderUntil = 0.f;
    int m_SwingsHere = 0;
    Ref<SceneObject> m_Target; // the rock walked to now
    float m_TargetSince = 0.f;
    int m_Swings = 0;
};

class PlayerBot;

// Gives the bot its fighting half, on the bot's own object.
BotFighting& StartBotFighting(PlayerBot& bot);

} // namespace ew::content
