#pragma once
// The local player's hurt on screen: a blood-red flash as strong as the loss, and an arrow that
// points towards where a hit came from while it fades. Also shows the respawn countdown.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace ew {
class RectNode;
}

namespace ew::game {

class ImageFader;
class PlayerEventHandler;
class RespawnTimer;
struct HealthEventData;

class DamageGUI : public Component {
public:
    Ref<ImageFader> m_BloodScreenFader;
    Ref<ImageFader> m_IndicatorFader;
    Ref<RectNode> m_IndicatorRT;       // the hit-direction arrow
    float m_IndicatorDistance = 128.f; // interface units from the centre
    Ref<RespawnTimer> m_RespawnTimer;  // hidden until shown

    // Listens to the game controller's local player.
    void SetPlayer();
    // Shows the countdown of the last seconds before the player comes back.
    void ShowRespawnCountdown();
    const Vector3& LastHitPoint() const { return m_LastHitPoint; }

protected:
    void Update() override;

private:
    void On_HealthChanged(const HealthEventData& data);

    Ref<PlayerEventHandler> m_Player;
    Vector3 m_LastHitPoint{0.f};
};

} // namespace ew::game
