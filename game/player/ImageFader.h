#pragma once
// Fades an interface image in to an opacity and out again: one cycle at a time, a new cycle
// cutting off the one before.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace ew {
class Image;
}

namespace ew::game {

class ImageFader : public Component {
public:
    Ref<Image> m_Image;
    float m_MinOpacity = 0.3f;
    float m_FadeInSpeed = 8.f;  // easing factor per second
    float m_FadeOutSpeed = 2.f; // easing factor per second
    float m_FadeOutPause = 0.3f; // seconds at the top before fading out

    // Fades towards opacity (clamped to 0..1), then back to nothing.
    void DoFadeCycle(float opacity);
    bool Fading() const { return m_Fading; }
    float MinOpacity() const { return m_MinOpacity; }

protected:
    void Awake() override;
    void OnDisable() override { m_Fading = false; } // its routine stops with it

private:
    Routine C_FadeCycle(float opacity);
    void SetOpacity(float opacity);
    float Opacity() const;

    RoutineHandle m_Cycle;
    bool m_Fading = false;
};

} // namespace ew::game
