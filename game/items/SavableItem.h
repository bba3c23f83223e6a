#pragma once
// An item instance: a definition, a stack count and the instance's own copies of the definition's
// property values. Held by reference (std::shared_ptr) by exactly one holder at a time; a move
// hands the same instance to another holder.
#include "engine/core/Object.h"
#include "game/core/Message.h"
#include "game/items/ItemData.h"

#include <memory>
#include <string>
#include <string_view>

namespace ew {
class Component;
class Log;
} // namespace ew

namespace ew::game {

class ItemDatabase;

class SavableItem {
public:
    // Sent when one of this instance's property values is changed with notification.
    Message<ItemProperty::Value&> PropertyChanged;
    // Sent every time the stack count is set, also when it is unchanged.
    Message<> StackChanged;

    // The stack count is clamped to [1, stack size]. The property values are clones of
    // customPropertyValues when given, else of the definition's.
    SavableItem(std::shared_ptr<const game::ItemData> data, int currentInStack,
                const ItemProperty::PropertyValueList* customPropertyValues = nullptr);

    // An instance restored from a saved form that carries only the definition's id (and name, for
    // messages): it is not initialized until OnLoad binds it. Its property values are clones of the
    // saved ones. Queries on it log through the reporter's device log while the reporter lives.
    struct Saved {
        int itemId = -1;
        std::string itemName;
        int currentInStack = 1;
        ItemProperty::PropertyValueList propertyValues;
    };
    explicit SavableItem(Saved saved, Ref<Component> reporter = {});

    ~SavableItem();
    SavableItem(const SavableItem&) = delete;
    SavableItem& operator=(const SavableItem&) = delete;

    bool Initialized() const { return m_Initialized; }
    // The definition; none until an instance restored from a saved form is bound.
    const std::shared_ptr<const game::ItemData>& ItemData() const { return m_Data; }
    int Id() const { return m_Data ? m_Data->m_Id : m_SavedId; }
    const std::string& Name() const { return m_Data ? m_Data->m_Name : m_SavedName; }

    int CurrentInStack() const { return m_CurrentInStack; }
    // Stores the count without clamping, then sends StackChanged.
    void SetCurrentInStack(int count);

    const ItemProperty::PropertyValueList& CurrentPropertyValues() const { return m_CurrentPropertyValues; }

    // The first own property value with exactly that name.
    bool HasProperty(std::string_view name) const;
    std::shared_ptr<ItemProperty::Value> GetPropertyValue(std::string_view name) const;
    bool FindPropertyValue(std::string_view name, std::shared_ptr<ItemProperty::Value>& value) const;

    // Description line `index` with {0}, {1}, ... replaced by the property values' text forms, in
    // list order. Empty for an index out of range, and (with an error logged) for a bad placeholder.
    std::string GetDescription(int index, Log& log) const;

    // Binds an instance restored from a saved form to its definition, found by id, and listens to
    // its property values again.
    void OnLoad(const ItemDatabase* itemDatabase, Log& log);

    // Stops listening to the own property values (when the container showing it goes away).
    void RemoveListeners();

private:
    bool CheckInitialized() const;
    void ListenToProperties();

    std::shared_ptr<const game::ItemData> m_Data;
    int m_SavedId = -1;
    std::string m_SavedName;
    bool m_Initialized = false;
    int m_CurrentInStack = 0;
    ItemProperty::PropertyValueList m_CurrentPropertyValues;
    Ref<Component> m_Reporter;

    // Guards the listener: a property value may outlive this instance (a weapon keeps "Durability").
    std::shared_ptr<char> m_Life = std::make_shared<char>();
    Callback<ItemProperty::Value&> m_OnPropertyChanged;
};

} // namespace ew::game
