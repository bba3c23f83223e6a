#include "net/server/RoomRegistry.h"

#include <algorithm>

namespace ew::net {

ClaimResult LocalRoomRegistry::Claim(const std::string& appVersion, const std::string& roomName,
                                     const HostAddress& by) {
    std::lock_guard lock(m_Mutex);
    const auto [it, fresh] = m_Claimed.emplace(std::make_pair(appVersion, roomName), by);
    return fresh || it->second.id == by.id ? ClaimResult::Claimed : ClaimResult::Taken;
}

void LocalRoomRegistry::Release(const std::string& appVersion, const std::string& roomName,
                                const std::string& hostId) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Claimed.find({appVersion, roomName});
    if (it != m_Claimed.end() && it->second.id == hostId) m_Claimed.erase(it);
}

RoomLocation LocalRoomRegistry::Locate(const std::string& appVersion, const std::string& roomName) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Claimed.find({appVersion, roomName});
    RoomLocation where;
    if (it != m_Claimed.end()) where.holder = it->second;
    return where;
}

void LocalRoomRegistry::Publish(const std::string& appVersion, const LobbyKey& lobby, const RoomListing& listing) {
    std::lock_guard lock(m_Mutex);
    auto& list = m_Listings[{appVersion, lobby}];
    auto it = std::find_if(list.begin(), list.end(), [&](const RoomListing& r) { return r.name == listing.name; });
    if (it != list.end()) *it = listing;
    else list.push_back(listing);
}

void LocalRoomRegistry::Withdraw(const std::string& appVersion, const LobbyKey& lobby, const std::string& roomName) {
    std::lock_guard lock(m_Mutex);
    auto found = m_Listings.find({appVersion, lobby});
    if (found == m_Listings.end()) return;
    std::erase_if(found->second, [&](const RoomListing& r) { return r.name == roomName; });
    if (found->second.empty()) m_Listings.erase(found);
}

std::vector<RoomListing> LocalRoomRegistry::Listings(const std::string& appVersion, const LobbyKey& lobby) {
    std::lock_guard lock(m_Mutex);
    auto found = m_Listings.find({appVersion, lobby});
    return found == m_Listings.end() ? std::vector<RoomListing>{} : found->second;
}

} // namespace ew::net
