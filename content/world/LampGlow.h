#pragma once
// The lantern of a lamp: it glows while the lamp's light is on and is dark glass while it is off.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace ew {
class Light;
}

namespace ew::content {

class LampGlow final : public Component {
public:
    // A renderer colour of alpha above 1 is drawn unlit, in its own colour.
    static constexpr Color kLit{1.f, 0.85f, 0.55f, 2.f};
    static constexpr Color kDark{0.25f, 0.24f, 0.2f, 1.f};

    Ref<Light> m_Light;

protected:
    void LateUpdate() override;
};

} // namespace ew::content
