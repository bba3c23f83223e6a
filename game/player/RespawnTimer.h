#pragma once
// The countdown label of the last seconds before a dead player comes back: shown, it counts
// "00:02", "00:01" a second apart and then hides its own object.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <cstdint>

namespace ew {
class Text;
}

namespace ew::game {

class RespawnTimer : public Component {
public:
    static constexpr std::int32_t kSeconds = 2;

    Ref<Text> timerText;
    std::int32_t time = 0;

protected:
    void OnEnable() override;

private:
    Routine C_Count();
};

} // namespace ew::game
