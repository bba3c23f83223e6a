/*
 * Translates between the item in a holder and the three plain values that stand for it on the
 * wire. The sending side reads a holder into a SlotState. The receiving side checks such a state
 * against the item's definition before it builds a new item, so a value out of range ends as a
 * reason in `why` and not as an item.
 */
#include "game/stations/ContainerProtocol.h"

#include "game/items/ItemDatabase.h"
#include "game/items/ItemHolder.h"
#include "game/items/SavableItem.h"

#include <fmt/format.h>

namespace ew::game {

SlotState SlotState::Of(const ItemHolder& holder) {
    SlotState state;
    const std::shared_ptr<SavableItem>& item = holder.CurrentItem();
    // An empty holder keeps the -1 defaults; IsEmpty goes by the id alone.
    if (!item) return state;
    state.id = item->Id();
    state.amount = item->CurrentInStack();
    if (auto durability = item->GetPropertyValue(kDurabilityProperty))
        state.durability = durability->Float().m_Current;
    return state;
}

ItemProperty::PropertyValueList ChangePropertyValue(const ItemProperty::PropertyValueList& properties,
                                                    std::string_view name, float value) {
    ItemProperty::PropertyValueList changed;
    changed.reserve(properties.size());
    for (const auto& property : properties) {
        if (!property || property->Name() != name) {
            changed.push_back(property);
            continue;
        }
        const float fallback = property->Float().m_Default;
        // The pointers in the list can be the definition's own, so a new value is made: writing
        // through the old one would change it for everything that shares it.
        changed.push_back(ItemProperty::Value::Make(property->Name(), ItemProperty::Float{value, fallback}));
    }
    return changed;
}

std::shared_ptr<ItemProperty::Value> GetPropertyValue(const ItemProperty::PropertyValueList& properties,
                                                      std::string_view name) {
    return ItemProperty::FindByName(properties, name);
}

std::shared_ptr<SavableItem> ItemFromSlotState(const ItemDatabase& database, const SlotState& state, std::string& why) {
    why.clear();
    if (state.IsEmpty()) return nullptr;
    std::shared_ptr<const ItemData> data;
    if (!database.FindItemById(state.id, data)) {
        why = fmt::format("no item has the id {}", state.id);
        return nullptr;
    }
    if (state.amount < 1 || state.amount > data->StackSize()) {
        why = fmt::format("{} units are no stack of '{}' (1 to {})", state.amount, data->Name(), data->StackSize());
        return nullptr;
    }
    if (state.durability == -1.f) return std::make_shared<SavableItem>(data, state.amount);
    const auto durability = ItemProperty::FindByName(data->PropertyValues(), kDurabilityProperty);
    // A definition without durability has nothing to set, so the received number is dropped, not
    // refused.
    if (!durability) return std::make_shared<SavableItem>(data, state.amount);
    const float most = durability->Float().m_Default;
    // Negated so that NaN, for which both comparisons are false, is refused too. With a default of
    // 100, 0 and 100 pass and 100.5 does not.
    if (!(state.durability >= 0.f && state.durability <= most)) {
        why = fmt::format("durability {} of '{}' is outside 0 to {}", state.durability, data->Name(), most);
        return nullptr;
    }
    const auto properties = ChangePropertyValue(data->PropertyValues(), kDurabilityProperty, state.durability);
    return std::make_shared<SavableItem>(data, state.amount, &properties);
}

} // namespace ew::game
