#pragma once
// A hungry creature walks to a food point; then it is next to food.
#include "game/world/ai/actions/PointBased.h"

namespace ew::game {

class FindFood : public ActionOf<FindFood, PointBased> {
public:
    std::string_view Name() const override { return "FindFood"; }
    void OnStart(AIBrain& brain) override;
    bool CanActivate(AIBrain& brain) override;
};

} // namespace ew::game
