#pragma once
// The crosshairs of the HUD. A crosshair is one image (simple) or four bars round the centre that
// spread with the player's movement (dynamic); either turns to its entity colour while the aim
// rests on a body.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/MathTypes.h"

#include <string>

namespace ew {
class Image;
}

namespace ew::game {

class PlayerEventHandler;

enum class CrosshairType { Simple = 0, Dynamic = 1 };

// Four bars placed at the spread distance left, right, below and above the centre.
class DynamicCrosshair : public Component {
public:
    float m_Distance = 0.f;
    Ref<Image> m_Left;
    Ref<Image> m_Right;
    Ref<Image> m_Down;
    Ref<Image> m_Up;

    void SetDistance(float d);
    void SetColor(const Color& c);
    void SetActive(bool b);
    bool HasBars() const { return m_Left || m_Right || m_Down || m_Up; }
};

// One authored crosshair: for one item by name (custom ones), or the default.
struct CrosshairData {
    std::string m_ItemName;
    bool m_HideWhenAiming = true;
    Color m_NormalColor = Color::white;
    Color m_OnEntityColor{1.f, 0.f, 0.f, 1.f};
    CrosshairType m_Type = CrosshairType::Simple;
    Ref<Image> m_Image;                  // simple
    Ref<DynamicCrosshair> m_Crosshair;   // dynamic
    float m_IdleDistance = 32.f;
    float m_CrouchDistance = 24.f;
    float m_WalkDistance = 36.f;
    float m_RunDistance = 48.f;
    float m_JumpDistance = 54.f;

    void SetActive(bool b) const;
    // One frame: the colour for what the aim rests on and, for a dynamic one, the spread eased
    // toward the one of the player's movement.
    void Update(const PlayerEventHandler& player, float deltaTime) const;
    // The spread the player's movement asks for now.
    float TargetDistance(const PlayerEventHandler& player) const;
};

// True when the aim ray rests on a hit box: a creature's or a player's body.
bool AimIsOnEntity(const PlayerEventHandler& player);

} // namespace ew::game
