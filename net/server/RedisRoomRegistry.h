#pragma once
// The lobby registry in Redis, shared by every node of the room service: which room host holds each
// room (an atomic claim per name), the lobbies' listings, and each node's heartbeat with a time to
// live, so the rooms of a node that died leave the lobby when its heartbeat lapses.
//
// The node keeps its own rooms and listings in memory too. While Redis cannot be reached it goes on
// serving them, refuses new rooms, lists only its own, and when Redis is back it claims and lists
// them again.
#include "engine/base/Log.h"
#include "net/server/RoomRegistry.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

struct redisContext;

namespace ew::net {

struct RedisSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 6379;
    std::string nodeId;     // unique per process
    int nodeTtlMs = 3000;   // a node's rooms stay listed this long after its last heartbeat
    int timeoutMs = 500;    // connecting and each command
    std::string keyPrefix = "emberwild:";
};

// "redis://HOST:PORT" (the port may be left out: 6379).
bool ParseRedisUrl(const std::string& url, RedisSettings& out, std::string& error);

class RedisRoomRegistry final : public RoomRegistry {
public:
    RedisRoomRegistry(ew::Log& log, RedisSettings settings);
    ~RedisRoomRegistry() override;
    RedisRoomRegistry(const RedisRoomRegistry&) = delete;
    RedisRoomRegistry& operator=(const RedisRoomRegistry&) = delete;

    // Connects when it can and starts the heartbeat, which also reconnects.
    void Start();
    void Stop();
    bool Reachable();

    ClaimResult Claim(const std::string& appVersion, const std::string& roomName, const HostAddress& by,
                      double reserveSeconds = 0.0) override;
    void Release(const std::string& appVersion, const std::string& roomName, const std::string& hostId) override;
    RoomLocation Locate(const std::string& appVersion, const std::string& roomName) override;
    void Publish(const std::string& appVersion, const LobbyKey& lobby, const RoomListing& listing) override;
    void Withdraw(const std::string& appVersion, const LobbyKey& lobby, const std::string& roomName) override;
    std::vector<RoomListing> Listings(const std::string& appVersion, const LobbyKey& lobby) override;

private:
    struct OwnRoom {
        HostAddress host;
        std::optional<std::pair<LobbyKey, RoomListing>> listing;
        std::uint64_t listedOrder = 0; // for the list shown while Redis is away
        bool lost = false;             // another node took the name while Redis was away
    };
    using RoomName = std::pair<std::string, std::string>; // (application version, room)
    struct Reply;

    void Heartbeat();
    // Under m_Mutex. Null when down or the command failed; a failed connection is marked down.
    Reply Command(std::initializer_list<std::string_view> args);
    Reply Script(std::string_view script, std::initializer_list<std::string_view> keys,
                 std::initializer_list<std::string_view> args);
    void MarkDown(const std::string& why);
    // Under m_Mutex, just connected: the heartbeat, then this node's rooms claimed and listed again.
    void Rejoin();
    bool ClaimInRedis(const RoomName& name, const HostAddress& by, bool& taken, int reserveMs = 0);
    void PublishInRedis(const RoomName& name, const OwnRoom& own);

    std::string RoomKey(const std::string& appVersion, const std::string& roomName) const;
    std::string LobbyKeyName(const std::string& appVersion, const LobbyKey& lobby) const;
    std::string NodeKey(std::string_view nodeId) const;
    std::string NodeRoomsKey(std::string_view nodeId) const;

    ew::Log& m_Log;
    RedisSettings m_Settings;
    std::mutex m_Mutex;
    redisContext* m_Context = nullptr;
    bool m_EverUp = false;
    std::map<RoomName, OwnRoom> m_Own;
    std::uint64_t m_NextOrder = 1;
    double m_LastBadListingLog = -1e9;

    std::thread m_Thread;
    std::mutex m_StopMutex;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
};

} // namespace ew::net
