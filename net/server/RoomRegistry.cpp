#include "net/server/RoomRegistry.h"

#include <algorithm>

namespace ew::net {

bool LocalRoomRegistry::Claim(const std::string& appVersion, const std::string& roomName) {
    return m_Claimed.emplace(appVersion, roomName).second;
}

void LocalRoomRegistry::Release(const std::string& appVersion, const std::string& roomName) {
    m_Claimed.erase({appVersion, roomName});
}

void LocalRoomRegistry::Publish(const std::string& appVersion, const LobbyKey& lobby, const RoomListing& listing) {
    auto& list = m_Listings[{appVersion, lobby}];
    auto it = std::find_if(list.begin(), list.end(), [&](const RoomListing& r) { return r.name == listing.name; });
    if (it != list.end()) *it = listing;
    else list.push_back(listing);
}

void LocalRoomRegistry::Withdraw(const std::string& appVersion, const LobbyKey& lobby, const std::string& roomName) {
    auto found = m_Listings.find({appVersion, lobby});
    if (found == m_Listings.end()) return;
    std::erase_if(found->second, [&](const RoomListing& r) { return r.name == roomName; });
    if (found->second.empty()) m_Listings.erase(found);
}

std::vector<RoomListing> LocalRoomRegistry::Listings(const std::string& appVersion, const LobbyKey& lobby) const {
    auto found = m_Listings.find({appVersion, lobby});
    return found == m_Listings.end() ? std::vector<RoomListing>{} : found->second;
}

} // namespace ew::net
