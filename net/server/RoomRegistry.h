#pragma once
// Where room names are claimed and lobby listings kept. One node uses the in-process registry;
// several nodes would share one behind this interface (for instance in Redis).
#include "net/protocol/Protocol.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ew::net {

class RoomRegistry {
public:
    virtual ~RoomRegistry() = default;
    // Claims a room name within an application version; false when it is taken.
    virtual bool Claim(const std::string& appVersion, const std::string& roomName) = 0;
    virtual void Release(const std::string& appVersion, const std::string& roomName) = 0;
    // Inserts or replaces the listing of that room name in the lobby.
    virtual void Publish(const std::string& appVersion, const LobbyKey& lobby, const RoomListing& listing) = 0;
    virtual void Withdraw(const std::string& appVersion, const LobbyKey& lobby, const std::string& roomName) = 0;
    // Listings of the lobby in the order the rooms were first published.
    virtual std::vector<RoomListing> Listings(const std::string& appVersion, const LobbyKey& lobby) const = 0;
};

class LocalRoomRegistry final : public RoomRegistry {
public:
    bool Claim(const std::string& appVersion, const std::string& roomName) override;
    void Release(const std::string& appVersion, const std::string& roomName) override;
    void Publish(const std::string& appVersion, const LobbyKey& lobby, const RoomListing& listing) override;
    void Withdraw(const std::string& appVersion, const LobbyKey& lobby, const std::string& roomName) override;
    std::vector<RoomListing> Listings(const std::string& appVersion, const LobbyKey& lobby) const override;

private:
    std::set<std::pair<std::string, std::string>> m_Claimed;
    std::map<std::pair<std::string, LobbyKey>, std::vector<RoomListing>> m_Listings;
};

} // namespace ew::net
