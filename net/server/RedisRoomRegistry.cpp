/*
 * Shares room claims and lobby listings between nodes through Redis, and keeps this node's own
 * rooms in m_Own to go on with when Redis is away. Room changes run as Lua scripts, so a check and
 * its write are one step for all nodes. A node counts as live while its node key exists; the
 * thread from Start renews that key, and after a loss it reconnects and has Rejoin write m_Own
 * back. m_Mutex guards the connection and m_Own: the room calls hold it through their Redis round
 * trip, and the helpers they use expect it held.
 */
#include "net/server/RedisRoomRegistry.h"

#include "net/wire/Text.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <vector>

namespace ew::net {

namespace {

// Every key is built from fields with their length in front: an application version or room name
// holding the separator can never reach another room's key.
std::string Field(std::string_view text) { return fmt::format("{}:{}", text.size(), text); }

// Claims a room for a host unless a live node holds it; a dead node's claim is taken over. A
// reservation (ARGV[7] milliseconds) expires with its key unless the host claims it without one.
// KEYS: room, order counter, this node's room set. ARGV: node key prefix, node id, host id, host,
// port, node room set prefix, reservation.
constexpr std::string_view kClaim = R"lua(
local holder = redis.call('HGET', KEYS[1], 'node')
if holder then
  if holder == ARGV[2] and redis.call('HGET', KEYS[1], 'host_id') == ARGV[3] then
    if ARGV[7] == '0' then redis.call('PERSIST', KEYS[1]) end
    return 1
  end
  if redis.call('EXISTS', ARGV[1] .. holder) == 1 then return 0 end
  local lobby = redis.call('HGET', KEYS[1], 'lobby')
  if lobby then redis.call('ZREM', lobby, KEYS[1]) end
  redis.call('SREM', ARGV[6] .. holder, KEYS[1])
  redis.call('DEL', KEYS[1])
end
redis.call('HSET', KEYS[1], 'node', ARGV[2], 'host_id', ARGV[3], 'host', ARGV[4], 'port', ARGV[5])
if ARGV[7] ~= '0' then redis.call('PEXPIRE', KEYS[1], ARGV[7]) end
redis.call('SADD', KEYS[3], KEYS[1])
return 1
)lua";

// KEYS: room, this node's room set. ARGV: node id, host id.
constexpr std::string_view kRelease = R"lua(
if redis.call('HGET', KEYS[1], 'node') == ARGV[1] and redis.call('HGET', KEYS[1], 'host_id') == ARGV[2] then
  local lobby = redis.call('HGET', KEYS[1], 'lobby')
  if lobby then redis.call('ZREM', lobby, KEYS[1]) end
  redis.call('DEL', KEYS[1])
end
redis.call('SREM', KEYS[2], KEYS[1])
return 1
)lua";

// This node's leftover claims, whatever host of it holds them. KEYS: room, this node's room set.
// ARGV: node id.
constexpr std::string_view kDropLeftover = R"lua(
if redis.call('HGET', KEYS[1], 'node') == ARGV[1] then
  local lobby = redis.call('HGET', KEYS[1], 'lobby')
  if lobby then redis.call('ZREM', lobby, KEYS[1]) end
  redis.call('DEL', KEYS[1])
end
redis.call('SREM', KEYS[2], KEYS[1])
return 1
)lua";

// KEYS: room. ARGV: node key prefix. Answers [host id, host, port] of a live holder, or nil.
constexpr std::string_view kLocate = R"lua(
local h = redis.call('HMGET', KEYS[1], 'node', 'host_id', 'host', 'port')
if not h[1] or redis.call('EXISTS', ARGV[1] .. h[1]) == 0 then return false end
return {h[2], h[3], h[4]}
)lua";

// A listing goes to the end of its lobby when it was not there. KEYS: room, lobby, order counter.
// ARGV: node id, host id, listing.
constexpr std::string_view kPublish = R"lua(
if redis.call('HGET', KEYS[1], 'node') ~= ARGV[1] or redis.call('HGET', KEYS[1], 'host_id') ~= ARGV[2] then return 0 end
local old = redis.call('HGET', KEYS[1], 'lobby')
if old and old ~= KEYS[2] then redis.call('ZREM', old, KEYS[1]) end
redis.call('HSET', KEYS[1], 'lobby', KEYS[2], 'listing', ARGV[3])
if not redis.call('ZSCORE', KEYS[2], KEYS[1]) then redis.call('ZADD', KEYS[2], redis.call('INCR', KEYS[3]), KEYS[1]) end
return 1
)lua";

// KEYS: room, lobby. ARGV: node id, host id.
constexpr std::string_view kWithdraw = R"lua(
if redis.call('HGET', KEYS[1], 'node') ~= ARGV[1] or redis.call('HGET', KEYS[1], 'host_id') ~= ARGV[2] then return 0 end
redis.call('ZREM', KEYS[2], KEYS[1])
redis.call('HDEL', KEYS[1], 'lobby', 'listing')
return 1
)lua";

// The listings of live nodes' rooms, in lobby order; rooms of dead nodes are cleared on the way.
// KEYS: lobby. ARGV: node key prefix, node room set prefix.
constexpr std::string_view kListings = R"lua(
local out = {}
for _, room in ipairs(redis.call('ZRANGE', KEYS[1], 0, -1)) do
  local h = redis.call('HMGET', room, 'node', 'listing')
  if h[1] and redis.call('EXISTS', ARGV[1] .. h[1]) == 1 then
    if h[2] then table.insert(out, h[2]) end
  else
    redis.call('ZREM', KEYS[1], room)
    if h[1] then
      redis.call('SREM', ARGV[2] .. h[1], room)
      redis.call('DEL', room)
    end
  end
end
return out
)lua";

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Owns one hiredis reply and frees it once. It tests false both for no answer and for an error
// reply, so test it before using the arrow. A nil reply tests true, which Locate needs to tell
// "nobody holds it" from "no answer".
struct RedisRoomRegistry::Reply {
    redisReply* reply = nullptr;
    Reply() = default;
    explicit Reply(redisReply* r) : reply(r) {}
    // The source is left null, so its destructor does not free the reply a second time. Declaring
    // this also rules out copies.
    Reply(Reply&& other) noexcept : reply(std::exchange(other.reply, nullptr)) {}
    Reply& operator=(Reply&&) = delete;
    ~Reply() {
        if (reply) freeReplyObject(reply);
    }
    explicit operator bool() const { return reply != nullptr && reply->type != REDIS_REPLY_ERROR; }
    const redisReply* operator->() const { return reply; }
};

bool ParseRedisUrl(const std::string& url, RedisSettings& out, std::string& error) {
    constexpr std::string_view scheme = "redis://";
    if (url.rfind(scheme, 0) != 0) {
        error = fmt::format("wants redis://HOST:PORT, not {}", QuotedForLog(url));
        return false;
    }
    std::string rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::string host = rest;
    unsigned port = 6379;
    if (const auto colon = rest.rfind(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        const std::string_view digits = std::string_view(rest).substr(colon + 1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // from_chars stops quietly at a stray character, so "6379x" is caught by the end check.
        // The range is checked before the cast to 16 bits, which would turn 70000 into 4464.
        if (ec != std::errc{} || end != digits.data() + digits.size() || port == 0 || port > 65535) {
            error = fmt::format("has no usable port: {}", QuotedForLog(url));
            return false;
        }
    }
    if (host.empty() || host.find_first_of("/@?#") != std::string::npos) {
        error = fmt::format("has no usable host: {}", QuotedForLog(url));
        return false;
    }
    out.host = host;
    out.port = static_cast<std::uint16_t>(port);
    return true;
}

RedisRoomRegistry::RedisRoomRegistry(ew::Log& log, RedisSettings settings) : m_Log(log), m_Settings(std::move(settings)) {}

RedisRoomRegistry::~RedisRoomRegistry() {
    // The heartbeat thread uses the connection, so it has to be joined before the connection is
    // freed.
    Stop();
    if (m_Context) redisFree(m_Context);
}

// Version "1.0" and room "a:b" give the prefix and then room:3:1.03:a:b. Nodes find each other's
// rooms by this text, so they must all build it the same way.
std::string RedisRoomRegistry::RoomKey(const std::string& appVersion, const std::string& roomName) const {
    return m_Settings.keyPrefix + "room:" + Field(appVersion) + Field(roomName);
}

std::string RedisRoomRegistry::LobbyKeyName(const std::string& appVersion, const LobbyKey& lobby) const {
    // The lobby type goes into the key as its number, so renumbering the enum would move lobbies
    // to other keys.
    return m_Settings.keyPrefix + "lobby:" + Field(appVersion) + Field(std::to_string(static_cast<int>(lobby.type))) +
           Field(lobby.name);
}

// The node id comes last and bare because the scripts build this key themselves: they get
// NodeKey("") as a prefix and append the holder's id.
std::string RedisRoomRegistry::NodeKey(std::string_view nodeId) const {
    return m_Settings.keyPrefix + "node:" + std::string(nodeId);
}

// Names the set of rooms claimed by a node. The scripts give it no expiry, so it outlasts the node
// key and Rejoin can find old claims in it.
std::string RedisRoomRegistry::NodeRoomsKey(std::string_view nodeId) const {
    return m_Settings.keyPrefix + "node-rooms:" + std::string(nodeId);
}

void RedisRoomRegistry::Start() {
    // The first beat runs on the caller's thread, so one attempt to connect and rejoin is over
    // when Start returns. With Redis away, that can take the connect timeout.
    Heartbeat();
    m_Thread = std::thread([this] {
        // Three beats fit in one lifetime of the node key, so a single late one does not make the
        // node look dead: a lifetime of 15000 ms gives a beat every 5000 ms.
        const auto every = std::chrono::milliseconds(std::max(100, m_Settings.nodeTtlMs / 3));
        std::unique_lock lock(m_StopMutex);
        // wait_for returns false when the time is up, which means beat again, and true once
        // m_Stopping is set, even if that happened before the wait began.
        while (!m_Wake.wait_for(lock, every, [&] { return m_Stopping; })) {
            // Heartbeat can block on the network; with the lock released, Stop can set its flag
            // meanwhile.
            lock.unlock();
            Heartbeat();
            lock.lock();
        }
    });
}

// May be called again, as the destructor does: a joined thread is no longer joinable. The node key
// is not deleted, so other nodes see this one as live until the key runs out.
void RedisRoomRegistry::Stop() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check and its sleep, where it would be missed for a whole interval.
        std::lock_guard lock(m_StopMutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable()) m_Thread.join();
}

bool RedisRoomRegistry::Reachable() {
    std::lock_guard lock(m_Mutex);
    // Tells what the last command or connect found, without asking Redis: a broken link shows only
    // after a command has failed on it.
    return m_Context != nullptr;
}

// Renews the node key when connected, and otherwise tries to connect. If the renewal itself breaks
// the link, Command drops the connection and the next beat reconnects. It must not run twice at
// once, since m_Context is set without checking whether another call filled it.
void RedisRoomRegistry::Heartbeat() {
    {
        std::lock_guard lock(m_Mutex);
        if (m_Context) {
            // SET with PX writes the key and its lifetime together, so it also brings back a key
            // that has run out, which renewing the expiry alone would not.
            Command({"SET", NodeKey(m_Settings.nodeId), "1", "PX", std::to_string(m_Settings.nodeTtlMs)});
            return;
        }
    }
    // Connecting may take the whole timeout: the hosts go on meanwhile.
    const timeval timeout{m_Settings.timeoutMs / 1000, (m_Settings.timeoutMs % 1000) * 1000};
    // The timeout is split into seconds and microseconds: 1500 ms is 1 and 500000.
    redisContext* context = redisConnectWithTimeout(m_Settings.host.c_str(), m_Settings.port, timeout);
    // hiredis gives null when it has no memory, and otherwise a context with err set, which still
    // has to be freed.
    if (!context || context->err) {
        std::lock_guard lock(m_Mutex);
        // The flag works as "this outage has been reported": MarkDown sets it as well, so failed
        // attempts after a lost link add no second warning.
        if (!m_EverUp) {
            m_EverUp = true; // said once; the next line comes when it is reachable
            m_Log.Warning("The lobby registry at {}:{} cannot be reached ({}): rooms here go on, no new ones until "
                          "it is back",
                          m_Settings.host, m_Settings.port, context ? context->errstr : "out of memory");
        }
        if (context) redisFree(context);
        return;
    }
    // Bounds each later command too. Commands run under m_Mutex, so this is also about how long
    // one silent command can hold up the other calls.
    redisSetTimeout(context, timeout);
    // Held from here to the end of Rejoin, so no room call meets the new connection before this
    // node's claims have been put back.
    std::lock_guard lock(m_Mutex);
    m_Context = context;
    Rejoin();
}

// Drops the connection but leaves m_Own alone, since Rejoin rebuilds from it. Callers pass the
// context's own error text; it becomes a std::string before redisFree destroys the original.
void RedisRoomRegistry::MarkDown(const std::string& why) {
    if (!m_Context) return;
    redisFree(m_Context);
    m_Context = nullptr;
    m_EverUp = true;
    m_Log.Warning("Lost the lobby registry at {}:{} ({}): rooms here go on, no new ones until it is back",
                  m_Settings.host, m_Settings.port, why);
}

// Sends one command with explicit lengths, so arguments may hold spaces or zero bytes. The result
// is empty when there is no connection or it broke on the way. The arguments are only borrowed, so
// they must live until the call returns.
RedisRoomRegistry::Reply RedisRoomRegistry::Command(std::initializer_list<std::string_view> args) {
    if (!m_Context) return Reply{};
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (std::string_view a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    Reply reply(static_cast<redisReply*>(
        redisCommandArgv(m_Context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
    if (!reply.reply) {
        // After a null answer hiredis cannot use the context again, so it is dropped and not
        // retried.
        MarkDown(m_Context->errstr[0] ? m_Context->errstr : "no answer");
        return Reply{};
    }
    // An error reply means that Redis refused the command while the link still works, so the
    // connection is kept.
    if (reply->type == REDIS_REPLY_ERROR)
        m_Log.Error("The lobby registry refused {}: {}", QuotedForLog(std::string(*args.begin())),
                    std::string_view(reply->str, reply->len));
    return reply;
}

RedisRoomRegistry::Reply RedisRoomRegistry::Script(std::string_view script, std::initializer_list<std::string_view> keys,
                                                   std::initializer_list<std::string_view> args) {
    if (!m_Context) return Reply{};
    const std::string count = std::to_string(keys.size());
    // EVAL takes the script, the number of keys, then keys and arguments in one row, and Redis
    // splits them by that number. Two keys and two arguments go out as EVAL, script, 2, k1, k2,
    // a1, a2. The number's text must stay alive until the command is sent.
    std::vector<const char*> argv{"EVAL", script.data(), count.c_str()};
    std::vector<std::size_t> lengths{4, script.size(), count.size()};
    for (auto list : {keys, args})
        for (std::string_view a : list) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
    Reply reply(static_cast<redisReply*>(
        redisCommandArgv(m_Context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
    if (!reply.reply) {
        MarkDown(m_Context->errstr[0] ? m_Context->errstr : "no answer");
        return Reply{};
    }
    if (reply->type == REDIS_REPLY_ERROR)
        m_Log.Error("The lobby registry refused a script: {}", std::string_view(reply->str, reply->len));
    return reply;
}

void RedisRoomRegistry::Rejoin() {
    // The node key comes first: while it is missing, other nodes take this one for dead and may
    // take over the rooms claimed below.
    if (!Command({"SET", NodeKey(m_Settings.nodeId), "1", "PX", std::to_string(m_Settings.nodeTtlMs)})) return;
    // Claims Redis still holds for rooms this node has closed since.
    std::vector<std::string> leftovers;
    if (Reply members = Command({"SMEMBERS", NodeRoomsKey(m_Settings.nodeId)});
        members && members->type == REDIS_REPLY_ARRAY) {
        for (std::size_t i = 0; i < members->elements; ++i) {
            const redisReply* item = members->element[i];
            if (item->type == REDIS_REPLY_STRING) leftovers.emplace_back(item->str, item->len);
        }
    }
    // Rooms still open here must not be dropped: deleting their keys would also cost them their
    // place in the lobby.
    for (const auto& [name, own] : m_Own) std::erase(leftovers, RoomKey(name.first, name.second));
    // The script checks the node before it deletes, so a room that another node has taken over
    // keeps its claim and only leaves this node's set.
    for (const std::string& key : leftovers)
        Script(kDropLeftover, {key, NodeRoomsKey(m_Settings.nodeId)}, {m_Settings.nodeId});
    std::size_t listed = 0, lost = 0;
    for (auto& [name, own] : m_Own) {
        bool taken = false;
        if (!ClaimInRedis(name, own.host, taken)) {
            // No answer with the connection still up means that the script was refused, so only
            // this room is skipped.
            if (!m_Context) return; // down again: the next heartbeat tries once more
            continue;
        }
        if (taken) {
            // Warns only when the room becomes lost, not again on each later rejoin.
            if (!own.lost)
                m_Log.Warning("Room {} is held by another node since the lobby registry came back: it goes on here, "
                              "unlisted",
                              QuotedForLog(name.second));
            own.lost = true;
            ++lost;
            continue;
        }
        // Cleared before publishing, because PublishInRedis skips lost rooms. A room lost in one
        // rejoin can come back in a later one.
        own.lost = false;
        PublishInRedis(name, own);
        ++listed;
    }
    m_Log.Info("Lobby registry at {}:{} reachable: node {} holds {} rooms there{}", m_Settings.host, m_Settings.port,
               m_Settings.nodeId, listed, lost ? fmt::format(", {} taken by other nodes meanwhile", lost) : "");
}

// The return value tells whether Redis answered, and taken tells what it said; on false, taken is
// left as it was. A reserveMs of 0 asks for a claim without expiry.
bool RedisRoomRegistry::ClaimInRedis(const RoomName& name, const HostAddress& by, bool& taken, int reserveMs) {
    Reply reply = Script(kClaim,
                         {RoomKey(name.first, name.second), m_Settings.keyPrefix + "order",
                          NodeRoomsKey(m_Settings.nodeId)},
                         {NodeKey(""), m_Settings.nodeId, by.id, by.host, std::to_string(by.port), NodeRoomsKey(""),
                          std::to_string(reserveMs)});
    if (!reply || reply->type != REDIS_REPLY_INTEGER) return false;
    taken = reply->integer == 0;
    return true;
}

void RedisRoomRegistry::PublishInRedis(const RoomName& name, const OwnRoom& own) {
    // A lost room belongs to another node in Redis, so its listing stays local.
    if (!own.listing || own.lost) return;
    // Packed as a room list of exactly one room, the form that Listings unpacks and insists on.
    // The script's answer is not looked at: the listing is in m_Own, and Rejoin sends it again
    // after a lost link.
    const Bytes bytes = EncodeMessage(msg::RoomList{{own.listing->second}});
    Script(kPublish,
           {RoomKey(name.first, name.second), LobbyKeyName(name.first, own.listing->first),
            m_Settings.keyPrefix + "order"},
           {m_Settings.nodeId, own.host.id,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())});
}

ClaimResult RedisRoomRegistry::Claim(const std::string& appVersion, const std::string& roomName,
                                     const HostAddress& by, double reserveSeconds) {
    std::lock_guard lock(m_Mutex);
    const RoomName name{appVersion, roomName};
    bool taken = false;
    // A tiny reservation is rounded up to 1 ms: 0.0004 seconds would become 0, which the script
    // reads as a claim without expiry. 2.5 seconds give 2500.
    const int reserveMs = reserveSeconds > 0.0 ? std::max(1, static_cast<int>(reserveSeconds * 1000.0)) : 0;
    // Without Redis no room is granted, since two nodes could otherwise open the same one.
    if (!ClaimInRedis(name, by, taken, reserveMs)) return ClaimResult::Unavailable;
    if (taken) return ClaimResult::Taken;
    // A reservation becomes this node's room only when its host claims it for itself.
    if (reserveMs == 0) m_Own.try_emplace(name, OwnRoom{by, std::nullopt, 0, false});
    return ClaimResult::Claimed;
}

void RedisRoomRegistry::Release(const std::string& appVersion, const std::string& roomName,
                                const std::string& hostId) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Own.find({appVersion, roomName});
    // A late release from a host that does not hold the room here changes nothing.
    if (it == m_Own.end() || it->second.host.id != hostId) return;
    // Forgotten here whatever Redis answers: Rejoin then finds the room in the node's set but not
    // in m_Own, and drops it.
    m_Own.erase(it);
    // When Redis is away, the claim goes when this node rejoins.
    Script(kRelease, {RoomKey(appVersion, roomName), NodeRoomsKey(m_Settings.nodeId)}, {m_Settings.nodeId, hostId});
}

// Has three outcomes: unavailable is set when Redis gave no usable answer, holder is set when a
// live node has the room, and neither is set when nobody does.
RoomLocation RedisRoomRegistry::Locate(const std::string& appVersion, const std::string& roomName) {
    std::lock_guard lock(m_Mutex);
    RoomLocation where;
    Reply reply = Script(kLocate, {RoomKey(appVersion, roomName)}, {NodeKey("")});
    if (!reply) {
        where.unavailable = true;
        return where;
    }
    // The script's false arrives as nil, not as an array.
    if (reply->type != REDIS_REPLY_ARRAY) return where; // nobody holds it
    // What another node wrote: checked like any input.
    const auto text = [&](std::size_t i) -> std::optional<std::string> {
        if (i >= reply->elements || reply->element[i]->type != REDIS_REPLY_STRING) return std::nullopt;
        return std::string(reply->element[i]->str, reply->element[i]->len);
    };
    const auto id = text(0), host = text(1), portText = text(2);
    unsigned port = 0;
    const bool portOk = portText && std::from_chars(portText->data(), portText->data() + portText->size(), port).ec ==
                                        std::errc{} && port > 0 && port <= 65535;
    if (!id || id->empty() || !host || host->size() > 255 || !portOk) {
        m_Log.Warning("The lobby registry holds an unreadable host for room {}: left alone", QuotedForLog(roomName));
        return where;
    }
    where.holder = HostAddress{*id, *host, static_cast<std::uint16_t>(port)};
    return where;
}

void RedisRoomRegistry::Publish(const std::string& appVersion, const LobbyKey& lobby, const RoomListing& listing) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Own.find({appVersion, listing.name});
    // A room must be claimed, not just reserved, before it can be listed: a reservation never
    // enters m_Own.
    if (it == m_Own.end()) {
        m_Log.Warning("Not listing room {}: this node holds no claim on it", QuotedForLog(listing.name));
        return;
    }
    OwnRoom& own = it->second;
    // An update in the same lobby keeps its place, and a new listing or a change of lobby goes to
    // the end. The publish script keeps the same rule in Redis; this number serves Listings when
    // Redis is away.
    if (!own.listing || own.listing->first != lobby) own.listedOrder = m_NextOrder++;
    own.listing = std::make_pair(lobby, listing);
    PublishInRedis(it->first, own);
}

void RedisRoomRegistry::Withdraw(const std::string& appVersion, const LobbyKey& lobby, const std::string& roomName) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Own.find({appVersion, roomName});
    if (it == m_Own.end()) return;
    // Cleared here first, so a rejoin does not list the room again. The claim itself stays.
    it->second.listing.reset();
    Script(kWithdraw, {RoomKey(appVersion, roomName), LobbyKeyName(appVersion, lobby)},
           {m_Settings.nodeId, it->second.host.id});
}

std::vector<RoomListing> RedisRoomRegistry::Listings(const std::string& appVersion, const LobbyKey& lobby) {
    std::lock_guard lock(m_Mutex);
    std::vector<RoomListing> out;
    Reply reply = Script(kListings, {LobbyKeyName(appVersion, lobby)}, {NodeKey(""), NodeRoomsKey("")});
    if (!reply || reply->type != REDIS_REPLY_ARRAY) {
        // Away: this node's own rooms are all it can tell of.
        std::vector<const OwnRoom*> mine;
        for (const auto& [name, own] : m_Own)
            if (name.first == appVersion && own.listing && own.listing->first == lobby) mine.push_back(&own);
        // m_Own is not kept in listing order, so the rooms are sorted by the number Publish gave
        // them.
        std::sort(mine.begin(), mine.end(), [](auto* a, auto* b) { return a->listedOrder < b->listedOrder; });
        for (const OwnRoom* own : mine) out.push_back(own->listing->second);
        return out;
    }
    std::size_t bad = 0;
    for (std::size_t i = 0; i < reply->elements; ++i) {
        const redisReply* item = reply->element[i];
        if (item->type != REDIS_REPLY_STRING) {
            ++bad;
            continue;
        }
        // Decoded with the length from Redis, since the packed bytes may contain zeros. An entry
        // that cannot be read is counted and left out, and the others still go through.
        const MessageResult decoded =
            DecodeMessage(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(item->str), item->len));
        const auto* list = decoded ? std::get_if<msg::RoomList>(&*decoded.message) : nullptr;
        if (!list || list->rooms.size() != 1) {
            ++bad;
            continue;
        }
        out.push_back(list->rooms.front());
    }
    // At most one warning in ten seconds, however often clients ask: after one at second 100,
    // second 105 is silent and second 111 may warn again.
    if (bad > 0 && SteadySeconds() - m_LastBadListingLog > 10.0) {
        m_LastBadListingLog = SteadySeconds();
        m_Log.Warning("Left {} unreadable listings of lobby {} out of its room list", bad, QuotedForLog(lobby.name));
    }
    return out;
}

} // namespace ew::net
