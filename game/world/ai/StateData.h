#pragma once
// A small set of named yes/no facts: a creature's world state, an action's preconditions and
// effects, a goal's state. Entries keep the order they were added in, so plans and logs read the
// same on every run.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ew::game {

class StateData {
public:
    using Entry = std::pair<std::string, bool>;

    // Adds a new key; false (and nothing changes) when the key is already there.
    bool Add(std::string key, bool value);
    void Clear() { m_Entries.clear(); }
    // Sets the key in data, adding it when it is missing.
    static void OverrideValue(std::string_view key, bool value, StateData& data);
    // Sets every entry of overrider into data.
    static void OverrideValues(const StateData& overrider, StateData& data);

    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    // None when the key is missing.
    const bool* Find(std::string_view key) const;
    // False for a missing key.
    bool Get(std::string_view key) const;
    const std::vector<Entry>& Entries() const { return m_Entries; }
    bool Empty() const { return m_Entries.empty(); }
    std::size_t Count() const { return m_Entries.size(); }

private:
    bool* FindMutable(std::string_view key);
    std::vector<Entry> m_Entries;
};

// The facts of a creature's world state, all false when its brain starts.
namespace WorldState {
inline constexpr const char* kIsPlayerDead = "Is Player Dead";
inline constexpr const char* kCanAttackPlayer = "Can Attack Player";
inline constexpr const char* kPlayerInSight = "Player in sight";
inline constexpr const char* kNextToFood = "Next To Food";
inline constexpr const char* kIsHungry = "Is Hungry";

StateData Create();
} // namespace WorldState

} // namespace ew::game
