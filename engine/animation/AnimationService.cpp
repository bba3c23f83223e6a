/*
 * Keeps one list of enabled animators, joined and left through their OnEnable and OnDisable, and
 * steps them all with the same frame delta. Entries whose animator is gone test false and are
 * dropped along the way.
 */
#include "engine/animation/AnimationService.h"

#include "engine/animation/Animator.h"

#include <algorithm>
#include <memory>

namespace ew {

AnimationService& AnimationService::Of(App& app) {
    if (auto* s = app.Service<AnimationService>()) return *s;
    return app.SetService(std::make_unique<AnimationService>(app));
}

void AnimationService::Add(Animator& animator) {
    for (auto& a : m_Animators)
        if (a == &animator) return;
    m_Animators.emplace_back(animator);
}

void AnimationService::Remove(Animator& animator) {
    std::erase_if(m_Animators, [&](const Ref<Animator>& a) { return !a || a == &animator; });
}

int AnimationService::Count() const {
    return static_cast<int>(std::count_if(m_Animators.begin(), m_Animators.end(), [](auto& a) { return bool(a); }));
}

// An animator disabled or destroyed by an earlier one's handler is skipped by the check in the
// loop; one added meanwhile first advances next frame.
void AnimationService::OnAfterUpdate() {
    // Event handlers may enable or disable animators; walk a copy.
    auto animators = m_Animators;
    const float dt = m_App.Time().DeltaTime();
    for (auto& a : animators)
        if (a && a->IsActiveAndEnabled()) a->Advance(dt);
    std::erase_if(m_Animators, [](const Ref<Animator>& a) { return !a; });
}

} // namespace ew
