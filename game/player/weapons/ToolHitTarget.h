#pragma once
// What a tool can work: an object that takes the tool's hits by purpose (wood for axes, rock for
// pickaxes). Gatherable world objects implement it; the tool finds it on the object it hits.
#include <vector>

namespace ew::game {

enum class ToolPurpose : int { CutWood = 0, BreakRocks = 1 };

class ToolHitTarget {
public:
    virtual ~ToolHitTarget() = default;
    virtual void OnToolHit(const std::vector<ToolPurpose>& toolPurposes, float damage, float efficiency) = 0;
};

} // namespace ew::game
