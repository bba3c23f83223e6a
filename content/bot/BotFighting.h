#pragma once
// The fighting half of the bot: it keeps the starting item (id 23) in hand, swings it at what it
// faces, and, when the gathering half has nothing to work, walks up to the nearest rock to have
// something to swing at. Once the storage box is done it hunts: it seeks out the nearest creature
// that fights back (or walks to the wolves' den) and hits it until it dies or flees, or the bot
// dies; then it leaves the screen to gathering for a while before the next hunt. It taps the
// hotbar and the Attack button with its own finger; while it walks up to a rock or a creature it
// tells the walking half where to steer and turn instead of the random strokes.
#include "content/bot/WayRound.h"
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <limits>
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

    // Where to go now, while walking up to a rock or a creature; none leaves the walking to the
    // gathering half or the random strokes.
    std::optional<Approach> Steering() const { return m_Steering; }
    int Swings() const { return m_Swings; }
    // Creatures it went after and struck, and those of them that died of it.
    int Fought() const { return m_Fought; }
    int Killed() const { return m_Killed; }
    // After the chores, but for the spell of gathering after each fight.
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
    // The prey died, fled or was given up; `fightOver` when there was a fight (won, fled or lost).
    void EndHunt(bool fightOver);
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
    float m_NextHunt = 0.f; // game time
    int m_Fought = 0;
    int m_Killed = 0;
    WayRound m_WayRound;
    float m_DenBest = std::numeric_limits<float>::max(); // nearest it got to the den on this hunt
    float m_DenSince = 0.f;
};

class PlayerBot;

// Gives the bot its fighting half, on the bot's own object.
BotFighting& StartBotFighting(PlayerBot& bot);

} // namespace ew::content
