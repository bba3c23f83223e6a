/*
 * Stores facts as a flat list searched from the front. Adding and overriding both look the key up
 * before appending, so a key occurs once and the first match is the only one.
 */
#include "game/world/ai/StateData.h"

namespace ew::game {

bool StateData::Add(std::string key, bool value) {
    if (Find(key)) return false;
    m_Entries.emplace_back(std::move(key), value);
    return true;
}

// The pointer leads into the vector, so it must not be kept across a later add or clear.
const bool* StateData::Find(std::string_view key) const {
    for (const Entry& e : m_Entries)
        if (e.first == key) return &e.second;
    return nullptr;
}

bool* StateData::FindMutable(std::string_view key) {
    for (Entry& e : m_Entries)
        if (e.first == key) return &e.second;
    return nullptr;
}

bool StateData::Get(std::string_view key) const {
    const bool* value = Find(key);
    return value && *value;
}

void StateData::OverrideValue(std::string_view key, bool value, StateData& data) {
    if (bool* existing = data.FindMutable(key)) *existing = value;
    else data.m_Entries.emplace_back(std::string(key), value);
}

// Keys that overrider lacks keep their value: A=true set over A=false, B=true gives A=true,
// B=true.
void StateData::OverrideValues(const StateData& overrider, StateData& data) {
    for (const Entry& e : overrider.m_Entries) OverrideValue(e.first, e.second, data);
}

StateData WorldState::Create() {
    StateData state;
    for (const char* key : {kIsPlayerDead, kCanAttackPlayer, kPlayerInSight, kNextToFood, kIsHungry}) state.Add(key, false);
    return state;
}

} // namespace ew::game
