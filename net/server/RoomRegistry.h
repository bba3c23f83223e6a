#pragma once
// Where room names are claimed, which room host holds each room, and the lobbies' listings. The
// hosts of one process share the in-process registry; several processes share one in Redis. Every
// method may be called from any host's thread.
#include "net/protocol/Protocol.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ew::net {

// One room host: where clients connect to enter the rooms it holds.
struct HostAddress {
    std::string id;   // unique across every process sharing the registry
    std::string host; // the public host name or address; empty: the one a client already reached
    std::uint16_t port = 0;
    bool operator==(const HostAddress&) const = default;
};

enum class ClaimResult : std::uint8_t {
    Claimed,     // the name is now this host's
    Taken,       // a live host holds it
    Unavailable, // the registry cannot be reached: nothing is known
};

struct RoomLocation {
    bool unavailable = false;          // the registry cannot be reached
    std::optional<HostAddress> holder; // none: nobody holds the room
};

class RoomRegistry {
public:
    virtual ~RoomRegistry() = default;
    // Claims a room name within an application version for the host `by`, atomically: of two
    // hosts claiming one name, one gets it. With `reserveSeconds`, the claim is a reservation made
    // for a host a player is being sent to: it lapses after that long unless that host claims the
    // name itself (without a reservation), which makes it its own. A host's claim of a name it
    // holds succeeds.
    virtual ClaimResult Claim(const std::string& appVersion, const std::string& roomName, const HostAddress& by,
                              double reserveSeconds = 0.0) = 0;
    // Gives a name up; only its holder's release counts.
    virtual void Release(const std::string& appVersion, const std::string& roomName, const std::string& hostId) = 0;
    virtual RoomLocation Locate(const std::string& appVersion, const std::string& roomName) = 0;
    // Inserts or replaces the listing of that room name in the lobby.
    virtual void Publish(const std::string& appVersion, const LobbyKey& lobby, const RoomListing& listing) = 0;
    virtual void Withdraw(const std::string& appVersion, const LobbyKey& lobby, const std::string& roomName) = 0;
    // Listings of the lobby in the order the rooms were first published.
    virtual std::vector<RoomListing> Listings(const std::string& appVersion, const LobbyKey& lobby) = 0;
};

class LocalRoomRegistry final : public RoomRegistry {
public:
    ClaimResult Claim(const std::string& appVersion, const std::string& roomName, const HostAddress& by,
                      double reserveSeconds = 0.0) override;
    void Release(const std::string& appVersion, const std::string& roomName, const std::string& hostId) override;
    RoomLocation Locate(const std::string& appVersion, const std::string& roomName) override;
    void Publish(const std::string& appVersion, const LobbyKey& lobby, const RoomListing& listing) override;
    void Withdraw(const std::string& appVersion, const LobbyKey& lobby, const std::string& roomName) override;
    std::vector<RoomListing> Listings(const std::string& appVersion, const LobbyKey& lobby) override;

private:
    struct Holder {
        HostAddress host;
        std::optional<std::chrono::steady_clock::time_point> reservedUntil;
    };
    // A reservation that has lapsed is erased; true when the entry still holds.
    static bool Live(const Holder& holder);

    std::mutex m_Mutex;
    std::map<std::pair<std::string, std::string>, Holder> m_Claimed; // (app, room) -> holder
    std::map<std::pair<std::string, LobbyKey>, std::vector<RoomListing>> m_Listings;
};

} // namespace ew::net
