#pragma once
// The gathering half of the bot: it walks up to the nearest thing its tool can work (a tree for
// the starting axe, a rock for a pickaxe), swings at it through the Attack button until it falls,
// and takes what lies about (the felled trunk, a dropped item) with the Use button. It waits while
// the builder works or the fighting half steers, and tells the walking half where to go otherwise.
#include "content/bot/BotFighting.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Shapes.h"

#include <optional>

namespace ew::content {

class PlayerBot;

class BotGathering final : public Component {
public:
    // Farther than this nothing is sought.
    static constexpr float kSeekRange = 30.f;

    // Where to go now; none while it waits or has nothing in range.
    std::optional<BotFighting::Approach> Steering() const { return m_Steering; }
    // Something in range to work or take: the fighting half leaves the rocks to it meanwhile.
    bool HasWork() const { return m_Target.Get() != nullptr; }
    int Blows() const { return m_Blows; }
    int Takes() const { return m_Takes; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    // The fighting half steers (it hunts, or spars at a rock while there is nothing to gather).
    bool Yielding() const;
    // The nearest pickup with something in it, else the nearest object the held tool works.
    SceneObject* ChooseTarget(const Vector3& from);
    // Walks up to the block and looks at its nearest point.
    void Steer(const Bounds& bounds, bool onTheGround);
    void Tap(const std::string& button);
    void Lift();

    std::optional<BotFighting::Approach> m_Steering;
    Ref<SceneObject> m_Target;
    bool m_TargetIsPickup = false;
    float m_Seeking = 0.f;     // seconds spent walking up to the target
    float m_NextLook = 0.f;    // when to choose a target again
    float m_NextTap = 0.f;
    float m_IgnoreUntil = 0.f; // after giving up on a target
    Ref<SceneObject> m_GivenUp;
    bool m_FingerDown = false;
    int m_FingerFrames = 0;
    Vector2 m_FingerAt{0.f};
    int m_Blows = 0;
    int m_Takes = 0;
};

// Gives the bot its gathering half, on the bot's own object.
BotGathering& StartBotGathering(PlayerBot& bot);

} // namespace ew::content
