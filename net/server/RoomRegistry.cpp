/*
 * Keeps the claims and lobby listings of one process in two maps under one mutex. A claim is
 * either lasting or a reservation with an end time; no timer runs, so a lapsed one stays in the
 * map until Claim overwrites it or Locate erases it. Claims and listings are independent:
 * releasing a name does not withdraw its listing.
 */
#include "net/server/RoomRegistry.h"

#include <algorithm>

namespace ew::net {

// Only tests the entry; acting on a lapsed one is left to the callers. A holder without an end
// time is a lasting claim.
bool LocalRoomRegistry::Live(const Holder& holder) {
    return !holder.reservedUntil || std::chrono::steady_clock::now() < *holder.reservedUntil;
}

ClaimResult LocalRoomRegistry::Claim(const std::string& appVersion, const std::string& roomName,
                                     const HostAddress& by, double reserveSeconds) {
    std::lock_guard lock(m_Mutex);
    Holder wanted{by, std::nullopt};
    if (reserveSeconds > 0.0)
        wanted.reservedUntil = std::chrono::steady_clock::now() +
                               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(reserveSeconds));
    // emplace leaves an existing entry untouched, so a single lookup both claims a free name and
    // finds the current holder.
    auto [it, fresh] = m_Claimed.emplace(std::make_pair(appVersion, roomName), wanted);
    if (fresh) return ClaimResult::Claimed;
    Holder& holder = it->second;
    if (!Live(holder)) {
        holder = wanted;
        return ClaimResult::Claimed;
    }
    if (holder.host.id != by.id) return ClaimResult::Taken;
    if (reserveSeconds <= 0.0) holder.reservedUntil.reset(); // the host's own claim makes it last
    return ClaimResult::Claimed;
}

void LocalRoomRegistry::Release(const std::string& appVersion, const std::string& roomName,
                                const std::string& hostId) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Claimed.find({appVersion, roomName});
    // A late release from a former holder must not remove the claim of the host that has the name
    // now.
    if (it != m_Claimed.end() && it->second.host.id == hostId) m_Claimed.erase(it);
}

RoomLocation LocalRoomRegistry::Locate(const std::string& appVersion, const std::string& roomName) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Claimed.find({appVersion, roomName});
    RoomLocation where;
    if (it == m_Claimed.end()) return where;
    if (!Live(it->second)) {
        m_Claimed.erase(it);
        return where;
    }
    where.holder = it->second.host;
    return where;
}

void LocalRoomRegistry::Publish(const std::string& appVersion, const LobbyKey& lobby, const RoomListing& listing) {
    std::lock_guard lock(m_Mutex);
    auto& list = m_Listings[{appVersion, lobby}];
    auto it = std::find_if(list.begin(), list.end(), [&](const RoomListing& r) { return r.name == listing.name; });
    // Replacing in place keeps the room's position, and with it the order of first publication.
    if (it != list.end()) *it = listing;
    else list.push_back(listing);
}

void LocalRoomRegistry::Withdraw(const std::string& appVersion, const LobbyKey& lobby, const std::string& roomName) {
    std::lock_guard lock(m_Mutex);
    auto found = m_Listings.find({appVersion, lobby});
    if (found == m_Listings.end()) return;
    std::erase_if(found->second, [&](const RoomListing& r) { return r.name == roomName; });
    // Empty lobbies are erased, so the map does not grow with every lobby name ever used.
    if (found->second.empty()) m_Listings.erase(found);
}

std::vector<RoomListing> LocalRoomRegistry::Listings(const std::string& appVersion, const LobbyKey& lobby) {
    std::lock_guard lock(m_Mutex);
    auto found = m_Listings.find({appVersion, lobby});
    return found == m_Listings.end() ? std::vector<RoomListing>{} : found->second;
}

} // namespace ew::net
