/*
 * Fades a full-screen image and the listener volume together. SetPlayer subscribes to the player's
 * Death and Respawn; both lead to FadeTo, which replaces a running fade with a new C_Fade routine.
 * The image's own alpha holds the progress, so a new fade goes on from where the last one stopped.
 */
#include "game/frontend/ScreenFader.h"

#include "engine/audio/AudioService.h"
#include "engine/core/Clock.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameController.h"
#include "game/core/PlayerEventHandler.h"

namespace ew::game {

void ScreenFader::SetPlayer() {
    PlayerEventHandler* player = Player();
    if (!player) player = GameController::LocalPlayer(GetApp());
    if (!player) {
        GetLog().Warning("[ScreenFader] - There is no local player to fade for");
        return;
    }
    // The fade under way (a respawn's fade back in) goes on across the new player.
    if (m_Player.Get() == player) return;
    m_Player = Ref<PlayerEventHandler>(player);
    player->Death.AddListener(Callback<>(*this, &ScreenFader::On_Death));
    player->Respawn.AddListener(Callback<>(*this, &ScreenFader::On_Respawn));
}

float ScreenFader::Opacity() const {
    const Image* image = m_Image.Get();
    return image ? image->GetColor().a : 0.f;
}

void ScreenFader::On_Death() { FadeTo(1.f); }
void ScreenFader::On_Respawn() { FadeTo(0.f); }

void ScreenFader::FadeTo(float target) {
    StopRoutine(m_Fade);
    // A stopped routine does not reach its own last line, so the flag is cleared here.
    m_Fading = false;
    if (!m_Image || !IsActiveAndEnabled()) return;
    m_Fading = true;
    m_Fade = StartRoutine(C_Fade(target));
}

Routine ScreenFader::C_Fade(float target) {
    if (Image* image = m_Image.Get()) image->SetEnabled(true);
    AudioService& audio = AudioService::Of(GetApp());
    while (Image* image = m_Image.Get()) {
        Color color = image->GetColor();
        // Exact equality ends the loop, which counts on MoveTowards landing on the target and not
        // passing it.
        if (color.a == target) break;
        // At the default speed of 0.3 a full fade takes about 3.3 seconds; at alpha 0.4 the volume
        // is 0.6.
        color.a = MoveTowards(color.a, target, Time().DeltaTime() * m_FadeSpeed);
        image->SetColor(color);
        audio.SetListenerVolume(1.f - color.a);
        co_await NextFrame{};
    }
    // Only a clear image is switched off; a black one has to stay drawn.
    if (Image* image = m_Image.Get(); image && target == 0.f) image->SetEnabled(false);
    m_Fading = false;
}

} // namespace ew::game
