#pragma once
// The fighting half of the bot: it keeps the starting item (id 23) in hand, swings it at what it
// faces, and walks up to the nearest rock to have something to swing at. Once the storage box is
// done it goes after creatures instead: it seeks out the nearest one and hits it until it dies or
// flees, then the next. It taps the hotbar and the Attack button with its own finger; while it
// walks up to a rock or a creature it tells the walking half where to steer and turn instead of
// the random strokes.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <optional>

namespace ew::game {
class EntityEventHandler;
}

namespace ew::content {

class BotFighting final : public Component {
public:
    static constexpr int kStarterItemId = 23;
    // Rocks farther than this are left alone.
    static constexpr float kSeekRange = 25.f;
    // Creatures farther than this are left alone; one that gets this far after a blow has fled.
    static constexpr float kHuntRange = 40.f;

    struct Approach {
        Vector2 stick{0.f}; // deflection of the movement stick
        float turn = 0.f;   // look-area drag, pixels per second, to the right
        float tilt = 0.f;   // look-area drag, pixels per second, down the screen
    };

    // Where to go now, while walking up to a rock; none leaves the walking to the random strokes.
    std::optional<Approach> Steering() const { return m_Steering; }
    int Swings() const { return m_Swings; }
    // Creatures it went after and struck, and those of them that died of it.
    int Fought() const { return m_Fought; }
    int Killed() const { return m_Killed; }
    bool Hunting() const;

protected:
    void Update() override;
    void OnDisable() override;

private:
    bool HoldStarter();
    void Seek();
    // Walks up to the prey; true while it is within a blow's reach ahead.
    bool Hunt();
    game::EntityEventHandler* ChoosePrey() const;
    // With nothing to hunt near, walks toward the nearest wolves' den.
    void SeekDen(const Vector3& at);
    // The prey died, fled or was given up.
    void EndHunt();
    // Turns toward `feet` with the eyes on `aim`, and walks up to it (`distance` away now) until
    // `stopAt` short of it.
    std::optional<Approach> SteerTo(const Vector3& aim, const Vector3& feet, float distance, float stopAt) const;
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
    Ref<game::EntityEventHandler> m_Prey;
    float m_PreyHealth = 0.f; // when it was chosen
    float m_PreySince = 0.f;
    bool m_PreyHit = false;
    int m_Fought = 0;
    int m_Killed = 0;
};

class PlayerBot;

// Gives the bot its fighting half, on the bot's own object.
BotFighting& StartBotFighting(PlayerBot& bot);

} // namespace ew::content
