#pragma once
// A component of a dropped item's world object that takes the dropped instance (the pickup), so
// the very instance, with its property values, is what is picked up again.
#include <memory>

namespace ew::game {

class SavableItem;

class DroppedItemTarget {
public:
    virtual ~DroppedItemTarget() = default;
    virtual void SetDroppedItem(std::shared_ptr<SavableItem> item) = 0;
};

} // namespace ew::game
