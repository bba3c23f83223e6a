/*
 * An item instance: a definition, a stack count and its own property values, whose Changed
 * messages it passes on as PropertyChanged. An item built from a definition is ready at once. One
 * built from saved data must go through OnLoad, which finds the definition by id and attaches the
 * listeners; until then property lookups find nothing and can log a warning. Both constructors
 * store a single callback, which ListenToProperties adds and RemoveListeners takes away.
 */
#include "game/items/SavableItem.h"

#include "engine/base/Log.h"
#include "engine/core/Component.h"
#include "game/items/ItemDatabase.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <algorithm>

namespace ew::game {

namespace {
constexpr std::string_view kNotInitialized =
    "[SavableItem] - This SavableItem is not initialized, probably it was loaded and not initialized! "
    "(call OnLoad() after loading / deserializing).";

// Wide enough for any panel; a field width or precision above it would only allocate.
constexpr int kMaxDescriptionFieldWidth = 256;

// Whether a replacement field of the line asks for a width or precision above the bound. Only the
// field's own format counts: numbers inside nested braces name arguments.
bool AsksForAHugeField(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '{') continue;
        if (i + 1 < line.size() && line[i + 1] == '{') {
            ++i; // an escaped brace
            continue;
        }
        int depth = 1;
        bool inSpec = false;
        long long number = 0;
        for (++i; i < line.size() && depth > 0; ++i) {
            const char c = line[i];
            const bool digit = c >= '0' && c <= '9';
            // Digits count only after the colon and at the field's own level: "{0:300}" is caught
            // at 300, while the 1 in "{0:{1}}" is at depth 2 and ignored.
            if (inSpec && depth == 1 && digit) {
                // The number is at most 256 before each multiplication, so a long run of digits
                // cannot overflow.
                number = std::min<long long>(number * 10 + (c - '0'), kMaxDescriptionFieldWidth + 1);
                if (number > kMaxDescriptionFieldWidth) return true;
                continue;
            }
            // Another character ends the number, so "{0:10.20}" is tested as 10 and then 20, not
            // as 1020.
            number = 0;
            if (c == '{') ++depth;
            else if (c == '}') --depth;
            else if (c == ':' && depth == 1) inSpec = true;
        }
        // The inner loop stopped one past the closing brace. Stepping back lets the outer
        // increment land on the next character, so a field that follows directly is not missed.
        --i;
    }
    return false;
}
} // namespace

SavableItem::SavableItem(std::shared_ptr<const game::ItemData> data, int currentInStack,
                         const ItemProperty::PropertyValueList* customPropertyValues)
    : m_Data(std::move(data)) {
    m_OnPropertyChanged = Callback<ItemProperty::Value&>(m_Life, [this](ItemProperty::Value& value) {
        PropertyChanged.Send(value);
    });
    // Without a definition the count has a lower bound but no upper one, and the item is left
    // uninitialized with no property values.
    if (!m_Data) {
        SetCurrentInStack(std::max(1, currentInStack));
        return;
    }
    // At least 1, because std::clamp needs its bounds in order. With a stack size of 25, a count
    // of 40 becomes 25 and a count of 0 becomes 1.
    const int stackSize = std::max(1, m_Data->m_StackSize);
    SetCurrentInStack(std::clamp(currentInStack, 1, stackSize));
    // Cloned, so wear on this item does not change the values held by the definition or by the
    // caller's list.
    m_CurrentPropertyValues = ItemProperty::CloneAll(customPropertyValues ? *customPropertyValues : m_Data->m_PropertyValues);
    m_Initialized = true;
    ListenToProperties();
}

SavableItem::SavableItem(Saved saved, Ref<Component> reporter)
    : m_SavedId(saved.itemId), m_SavedName(std::move(saved.itemName)),
      m_CurrentPropertyValues(ItemProperty::CloneAll(saved.propertyValues)), m_Reporter(std::move(reporter)) {
    m_OnPropertyChanged = Callback<ItemProperty::Value&>(m_Life, [this](ItemProperty::Value& value) {
        PropertyChanged.Send(value);
    });
    // Assigned directly: the saved count is neither clamped nor announced through StackChanged.
    m_CurrentInStack = saved.currentInStack;
}

// The values are shared and may outlive the item, while the callback on them refers to this item,
// so it has to come off here.
SavableItem::~SavableItem() { RemoveListeners(); }

// Stores any count as given, without limits, and sends StackChanged even when the number is the
// same.
void SavableItem::SetCurrentInStack(int count) {
    m_CurrentInStack = count;
    StackChanged.Send();
}

bool SavableItem::CheckInitialized() const {
    if (m_Initialized) return true;
    if (Component* reporter = m_Reporter.Get()) reporter->GetLog().Warning(kNotInitialized);
    return false;
}

bool SavableItem::HasProperty(std::string_view name) const {
    if (!CheckInitialized()) return false;
    return ItemProperty::FindByName(m_CurrentPropertyValues, name) != nullptr;
}

// Null means either that the item has no such property or that it is not initialized yet.
std::shared_ptr<ItemProperty::Value> SavableItem::GetPropertyValue(std::string_view name) const {
    if (!CheckInitialized()) return nullptr;
    return ItemProperty::FindByName(m_CurrentPropertyValues, name);
}

bool SavableItem::FindPropertyValue(std::string_view name, std::shared_ptr<ItemProperty::Value>& value) const {
    value = GetPropertyValue(name);
    return value != nullptr;
}

std::string SavableItem::GetDescription(int index, Log& log) const {
    if (!m_Data || index < 0 || static_cast<size_t>(index) >= m_Data->m_Descriptions.size()) return {};
    fmt::dynamic_format_arg_store<fmt::format_context> arguments;
    const std::string& line = m_Data->m_Descriptions[static_cast<size_t>(index)];
    // Tested before formatting, since the formatter would build the full width that the line asks
    // for.
    if (AsksForAHugeField(line)) {
        log.Error(fmt::format("[SavableItem] - The description line {} of {} asks for a field wider than {} characters; "
                              "it is not shown.",
                              index, Name(), kMaxDescriptionFieldWidth));
        return {};
    }
    // The position in the list is the argument number, so "{0}" shows the first property. Each
    // argument is passed as text, so a numeric format such as "{0:d}" throws just like an index
    // past the end. The pointers need no check because CloneAll leaves nulls out.
    for (const auto& value : m_CurrentPropertyValues) arguments.push_back(value->ToString());
    try {
        return fmt::vformat(line, arguments);
    } catch (const fmt::format_error&) {
        log.Error("[SavableItem] - You tried to access a property through the item description, but the property "
                  "doesn't exist. The item name is: " + Name());
        return {};
    }
}

void SavableItem::OnLoad(const ItemDatabase* itemDatabase, Log& log) {
    if (!itemDatabase) {
        log.Error("[SavableItem] - This item couldn't be initialized and will not function properly. The item "
                  "database provided is null!");
        return;
    }
    // On failure the item keeps its earlier state. On success only the definition is attached; the
    // saved stack count and property values stay as they are.
    auto data = itemDatabase->GetItemById(Id());
    if (!data) {
        log.Error(fmt::format("[SavableItem] - This item couldn't be initialized and will not function properly. "
                              "No item with the name {0} was found in the database!",
                              Name()));
        return;
    }
    m_Data = std::move(data);
    m_Initialized = true;
    // Registered again, never twice.
    RemoveListeners();
    ListenToProperties();
}

void SavableItem::RemoveListeners() {
    for (const auto& value : m_CurrentPropertyValues)
        if (value) value->Changed.RemoveListener(m_OnPropertyChanged);
}

void SavableItem::ListenToProperties() {
    for (const auto& value : m_CurrentPropertyValues)
        if (value) value->Changed.AddListener(m_OnPropertyChanged);
}

} // namespace ew::game
