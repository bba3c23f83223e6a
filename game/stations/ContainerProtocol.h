#pragma once
// The wire form of one shared slot (what SetItemRPC carries), and the property operations every
// shared container uses to rebuild an item from it.
#include "game/items/ItemProperty.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ew::game {

class ItemDatabase;
class ItemHolder;
class SavableItem;

inline constexpr const char* kDurabilityProperty = "Durability";

struct SlotState {
    std::int32_t id = -1;     // item definition id, -1 for an empty slot
    std::int32_t amount = -1; // units in the stack, -1 for an empty slot
    float durability = -1.f;  // current "Durability", -1 when empty or without one

    bool IsEmpty() const { return id == -1; }
    static SlotState Of(const ItemHolder& holder);
};

// A copy of `properties`, in the same order, whose value named `name` is a new float value with
// `value` as current and that property's default; the list given and its values stay unchanged.
ItemProperty::PropertyValueList ChangePropertyValue(const ItemProperty::PropertyValueList& properties,
                                                    std::string_view name, float value);
// The first value with exactly that name, or none.
std::shared_ptr<ItemProperty::Value> GetPropertyValue(const ItemProperty::PropertyValueList& properties,
                                                      std::string_view name);

// The item a slot state from another player describes. None, with the reason in `why`, when the
// definition is unknown, the amount is not a stack of it or the durability is out of its range.
// An empty state gives none with `why` left empty.
std::shared_ptr<SavableItem> ItemFromSlotState(const ItemDatabase& database, const SlotState& state, std::string& why);

} // namespace ew::game
