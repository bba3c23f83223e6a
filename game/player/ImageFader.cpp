/*
 * Runs an image's opacity through a fade in, a pause and a fade out, as a routine that moves one
 * step per frame. The image's own colour holds the current opacity, so a new cycle carries on from
 * whatever the last one left.
 */
#include "game/player/ImageFader.h"

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace ew::game {

namespace {
constexpr float kCloseEnough = 0.01f;
}

void ImageFader::Awake() {
    if (!m_Image) GetLog().Error("[ImageFader] - The image to fade is not assigned!");
}

float ImageFader::Opacity() const {
    const Image* image = m_Image.Get();
    return image ? image->GetColor().a : 0.f;
}

void ImageFader::SetOpacity(float opacity) {
    if (Image* image = m_Image.Get()) {
        Color c = image->GetColor();
        c.a = opacity;
        image->SetColor(c);
    }
}

void ImageFader::DoFadeCycle(float opacity) {
    if (!m_Image) {
        GetLog().Error("[ImageFader] - The image to fade is not assigned!");
        return;
    }
    // Two running cycles would both write the opacity and pull against each other.
    StopRoutine(m_Cycle);
    m_Fading = true;
    m_Cycle = StartRoutine(C_FadeCycle(std::clamp(opacity, 0.f, 1.f)));
}

Routine ImageFader::C_FadeCycle(float target) {
    while (std::abs(Opacity() - target) > kCloseEnough) {
        // Speed 8 and a 0.02 s frame close 0.16 of the gap; the cap at 1 prevents overshoot on
        // long frames.
        SetOpacity(Opacity() + (target - Opacity()) * std::min(1.f, m_FadeInSpeed * Time().DeltaTime()));
        co_await NextFrame{};
    }
    // Easing only gets near the target, so the rest is set outright.
    SetOpacity(target);
    if (m_FadeOutPause > 0.f) co_await WaitSeconds{m_FadeOutPause};
    while (Opacity() > kCloseEnough) {
        SetOpacity(Opacity() * (1.f - std::min(1.f, m_FadeOutSpeed * Time().DeltaTime())));
        co_await NextFrame{};
    }
    SetOpacity(0.f);
    m_Fading = false;
}

} // namespace ew::game
