/*
 * Turns the local player's health losses into a screen flash and a direction arrow. SetPlayer
 * subscribes On_HealthChanged, which keeps the hit point and starts the fades; Update then re-aims
 * the arrow for as long as the indicator fades, so it follows the player's turning.
 */
#include "game/player/DamageGUI.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectNode.h"
#include "game/core/GameController.h"
#include "game/core/PlayerEventHandler.h"
#include "game/player/ImageFader.h"
#include "game/player/RespawnTimer.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace ew::game {

void DamageGUI::SetPlayer() {
    PlayerEventHandler* player = GameController::LocalPlayer(GetApp());
    m_Player = Ref<PlayerEventHandler>(player);
    if (player) player->ChangeHealth.AddListener(Callback<HealthEventData>(*this, &DamageGUI::On_HealthChanged));
}

void DamageGUI::ShowRespawnCountdown() {
    if (RespawnTimer* timer = m_RespawnTimer.Get()) timer->GetObject().SetActive(true);
}

void DamageGUI::On_HealthChanged(const HealthEventData& data) {
    if (data.Delta >= 0.f) return;
    // A loss of 30 asks for opacity 0.3, raised to the fader's minimum where that is higher and
    // capped at 1.
    if (ImageFader* blood = m_BloodScreenFader.Get())
        blood->DoFadeCycle(std::clamp(std::max(std::abs(data.Delta) / 100.f, blood->MinOpacity()), 0.f, 1.f));
    // A hit point of exactly zero counts as no position: the flash plays, but the arrow is not
    // started.
    if (data.HitPoint != Vector3(0.f)) {
        m_LastHitPoint = data.HitPoint;
        if (ImageFader* indicator = m_IndicatorFader.Get()) indicator->DoFadeCycle(1.f);
    }
}

void DamageGUI::Update() {
    const ImageFader* indicator = m_IndicatorFader.Get();
    RectNode* arrow = m_IndicatorRT.Get();
    const PlayerEventHandler* player = m_Player.Get();
    if (!indicator || !indicator->Fading() || !arrow || !player) return;
    const Vector3 up(0.f, 1.f, 0.f);
    auto flat = [](Vector3 v) {
        v.y = 0.f;
        const float length = glm::length(v);
        return length > 0.f ? v / length : v;
    };
    const Vector3 look = flat(player->LookDirection.Get());
    const Vector3 toHit = flat(m_LastHitPoint - player->GetTransform().Position());
    // Rounding can push the dot product just past 1, where acos would return NaN.
    const float cosine = std::clamp(glm::dot(look, toHit), -1.f, 1.f);
    float angle = glm::degrees(std::acos(cosine));
    // acos gives no sign, so the side comes from the cross product: looking along +z with the hit
    // towards +x gives -90, which puts the arrow at (128, 0) for a distance of 128.
    if (glm::dot(glm::cross(look, up), toHit) < 0.f) angle = -angle;
    arrow->SetRotation(angle);
    const float radians = glm::radians(angle);
    arrow->SetAnchoredPosition(Vector2(-std::sin(radians), std::cos(radians)) * m_IndicatorDistance);
}

} // namespace ew::game
