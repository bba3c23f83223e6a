#pragma once
// The device's animation pass: advances every live animator once per frame, after the
// components' Update and the routines, before LateUpdate (see Animator.h for the timing).
#include "engine/core/App.h"
#include "engine/core/Object.h"

#include <vector>

namespace ew {

class Animator;

class AnimationService : public AppService {
public:
    explicit AnimationService(App& app) : m_App(app) {}

    // The device's service, added on first use.
    static AnimationService& Of(App& app);

    void Add(Animator& animator);
    void Remove(Animator& animator);
    int Count() const;

    ServiceStage Stage() const override { return ServiceStage::Animation; }
    void OnAfterUpdate() override;

private:
    App& m_App;
    std::vector<Ref<Animator>> m_Animators;
};

} // namespace ew
