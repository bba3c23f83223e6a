/*
 * Gives a crosshair its look for each frame: a colour chosen by what the aim ray hit and, for the
 * four bars, a spread eased toward the distance for the player's movement. CrosshairData branches
 * on its type, while DynamicCrosshair places, tints and toggles the bars. Images and bars that are
 * not set are skipped.
 */
#include "game/frontend/Crosshair.h"

#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectNode.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/RaycastData.h"
#include "game/player/HitBox.h"

namespace ew::game {
namespace {

void PlaceBar(const Ref<Image>& bar, Vector2 at) {
    if (Image* image = bar.Get()) EnsureRectNode(image->GetObject()).SetAnchoredPosition(at);
}

} // namespace

void DynamicCrosshair::SetDistance(float d) {
    // Kept because the next Update eases on from it.
    m_Distance = d;
    PlaceBar(m_Left, {-d, 0.f});
    PlaceBar(m_Right, {d, 0.f});
    PlaceBar(m_Down, {0.f, -d});
    PlaceBar(m_Up, {0.f, d});
}

void DynamicCrosshair::SetColor(const Color& c) {
    for (const Ref<Image>* bar : {&m_Left, &m_Right, &m_Down, &m_Up})
        if (Image* image = bar->Get()) image->SetColor(c);
}

void DynamicCrosshair::SetActive(bool b) {
    for (const Ref<Image>* bar : {&m_Left, &m_Right, &m_Down, &m_Up})
        if (Image* image = bar->Get()) image->GetObject().SetActive(b);
}

bool AimIsOnEntity(const PlayerEventHandler& player) {
    const auto& aim = player.AimRaycast.Get();
    if (!aim) return false;
    const Collider* collider = aim->HitInfo.collider.Get();
    return collider && collider->GetObject().GetComponent<HitBox>() != nullptr;
}

void CrosshairData::SetActive(bool b) const {
    if (m_Type == CrosshairType::Dynamic) {
        if (DynamicCrosshair* bars = m_Crosshair.Get()) bars->SetActive(b);
    } else if (Image* image = m_Image.Get()) {
        // Only the image is switched off here and its object stays active, whereas the bars have
        // their whole objects switched.
        image->SetEnabled(b);
    }
}

float CrosshairData::TargetDistance(const PlayerEventHandler& player) const {
    // The first active state wins, so a player both crouching and walking gets the crouch
    // distance, 24 rather than 36 by default.
    if (player.Crouch.Active()) return m_CrouchDistance;
    if (player.Walk.Active()) return m_WalkDistance;
    if (player.Run.Active()) return m_RunDistance;
    if (player.Jump.Active()) return m_JumpDistance;
    return m_IdleDistance;
}

void CrosshairData::Update(const PlayerEventHandler& player, float deltaTime) const {
    const Color color = AimIsOnEntity(player) ? m_OnEntityColor : m_NormalColor;
    if (m_Type == CrosshairType::Dynamic) {
        DynamicCrosshair* bars = m_Crosshair.Get();
        if (!bars) return;
        bars->SetColor(color);
        // Covers a share of the remaining gap: at 0.02 s that is a fifth, so 32 on the way to 48
        // becomes 35.2.
        bars->SetDistance(Lerp(bars->m_Distance, TargetDistance(player), deltaTime * 10.f));
    } else if (Image* image = m_Image.Get()) {
        image->SetColor(color);
    }
}

} // namespace ew::game
