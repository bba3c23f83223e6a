#pragma once
// The creature's animation parameters as its actions set them ("Walk", "Run", "Eat", "Attack"):
// a parameter the controller lacks is skipped, so one set of actions serves every creature kind.
#include "engine/core/Object.h"

#include <string_view>

namespace ew {
class Animator;
}

namespace ew::game {

class AIBrain;

class EntityAnimation {
public:
    static constexpr const char* kWalk = "Walk";
    static constexpr const char* kRun = "Run";
    static constexpr const char* kEat = "Eat";
    static constexpr const char* kAttack = "Attack";

    void Initialize(AIBrain& brain);
    bool ParameterExists(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ToggleBool(std::string_view name, bool value);
    // Logs an error and answers false for a parameter the controller lacks.
    bool IsBoolToggled(std::string_view name) const;

private:
    Ref<AIBrain> m_Brain;
    Ref<Animator> m_Animator;
};

} // namespace ew::game
