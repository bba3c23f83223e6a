/*
 * Carries messages over ENet for both ends: a server transport that serves many peers and a client
 * transport with a single one. The server turns ENet events into callbacks during Wait, and names
 * each peer by an id that goes stale when its slot is reused. Outgoing bytes pass from Broadcast
 * through Enqueue either straight to ENet or into a list per slot that Flush hands over, and the
 * reference count of each packet decides who frees it. A disconnect carries a small reason code,
 * which the receiving end maps back to a cause.
 */
#include "net/transport/Enet.h"

#include <enet/enet.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace ew::net {
namespace {

constexpr std::size_t kChannels = 2;

// Carried in ENet's disconnect data so the other side learns why; 0 is what a timeout reports.
enum : enet_uint32 { kByTimeout = 0, kByClient = 1, kByServer = 2, kByProtocol = 3 };

// Only a protocol mismatch keeps its own code. Other causes collapse into kByServer, which the
// client reports as DisconnectByServerLogic.
enet_uint32 ReasonCode(DisconnectCause cause) {
    return cause == DisconnectCause::InvalidProtocolVersion ? kByProtocol : kByServer;
}

// ENet copies the bytes here, so the caller's buffer may go as soon as this returns.
ENetPacket* MakePacket(Channel channel, std::span<const std::uint8_t> bytes) {
    return enet_packet_create(bytes.data(), bytes.size(),
                              channel == Channel::Reliable ? static_cast<enet_uint32>(ENET_PACKET_FLAG_RELIABLE) : 0u);
}

// Unreliable packets are state streams that the newest one replaces anyway; ENet's throttle would
// drop them whenever the round trip grows, so keep it fully open.
void KeepThrottleOpen(ENetPeer* peer) { enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0); }

// Unreliable packets up to this size fit one datagram; larger ones ENet splits into fragments that
// it sends reliably.
constexpr std::size_t kUnfragmentedBytes = 1024;

// What one queued packet holds on to: the shared bytes, and the counter of its peer's queue.
struct PacketHold {
    // Keeps the buffer alive: the packet is created with NO_ALLOCATE and points straight into it.
    SharedBytes bytes;
    // Points into m_Queued, so that vector must not move its storage while such packets live.
    std::size_t* queued = nullptr;
};

// ENet calls this from enet_packet_destroy, whether the packet was acknowledged, dropped with its
// peer's queues or never accepted, so the byte count goes down once on each of these paths.
void ReleaseHold(ENetPacket* packet) {
    auto* hold = static_cast<PacketHold*>(packet->userData);
    *hold->queued -= hold->bytes->size();
    delete hold;
}

bool EnsureEnet() { return enet_initialize() == 0; } // counted by nothing on unix; safe to repeat

} // namespace

// Splits at the last colon: "a:b:70" gives host "a:b" and port 70. Port 0, ports above 65535 and
// trailing characters such as "80x" are refused. On a bad port the host may already have been
// overwritten, so use the outputs only after true.
bool ParseHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    host = text.substr(0, colon);
    unsigned value = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// ---- server

EnetServerTransport::EnetServerTransport(EnetSettings settings) : m_Settings(settings) { EnsureEnet(); }

// Connection ids: the slot in the low bits, the slot's connection count above them.
constexpr unsigned kSlotBits = 12; // ENet has at most 4096 peers
constexpr ConnectionId kSlotMask = (ConnectionId{1} << kSlotBits) - 1;
// 20 bits are left for the count, so it runs from 1 to 1048575 before it starts again at 1.
constexpr std::uint32_t kGenerations = std::uint32_t{1} << (32 - kSlotBits);

EnetServerTransport::~EnetServerTransport() {
    if (!m_Host) return;
    for (std::size_t slot = 0; slot < m_SlotIds.size(); ++slot) {
        DiscardPending(slot);
        // Sends the notice without waiting for an answer; no OnDisconnected follows from here.
        if (m_SlotIds[slot] != 0) enet_peer_disconnect_now(&m_Host->peers[slot], kByServer);
    }
    enet_host_destroy(m_Host); // releases every queued packet, while m_Queued still exists
}

std::size_t EnetServerTransport::Slot(const ENetPeer* peer) const { return static_cast<std::size_t>(peer - m_Host->peers); }

// The whole id must match, not just the slot. Id 4101 is slot 5 in its first use; once that slot
// is taken again its id is 8197, and 4101 finds no peer, so a late send cannot reach the newcomer.
ENetPeer* EnetServerTransport::PeerOf(ConnectionId id) const {
    const std::size_t slot = id & kSlotMask;
    if (id == 0 || slot >= m_SlotIds.size() || m_SlotIds[slot] != id) return nullptr;
    return &m_Host->peers[slot];
}

// ENet may still be closing the peer after this. With both marks cleared, its late packets and its
// disconnect event carry id 0 and are not passed on.
void EnetServerTransport::Forget(std::size_t slot) {
    m_SlotIds[slot] = 0;
    m_Host->peers[slot].data = nullptr;
}

bool EnetServerTransport::Listen(const std::string& bindAddress, std::uint16_t port, std::string& error) {
    ENetAddress address{};
    if (bindAddress.empty() || bindAddress == "0.0.0.0" || bindAddress == "*") {
        address.host = ENET_HOST_ANY;
    } else if (enet_address_set_host_ip(&address, bindAddress.c_str()) != 0 &&
               enet_address_set_host(&address, bindAddress.c_str()) != 0) {
        error = "cannot resolve bind address " + bindAddress;
        return false;
    }
    address.port = port;
    m_Host = enet_host_create(&address, m_Settings.maxPeers, kChannels, 0, 0);
    if (!m_Host) {
        error = "cannot bind " + bindAddress + ":" + std::to_string(port);
        return false;
    }
    // One entry per peer slot, sized before any event can arrive; the other methods index these
    // without further checks, and PacketHold keeps addresses inside m_Queued.
    m_Queued.assign(m_Host->peerCount, 0);
    m_SlotIds.assign(m_Host->peerCount, 0);
    m_Generations.assign(m_Host->peerCount, 0);
    m_Pending.assign(m_Host->peerCount, {});
    m_Host->maximumPacketSize = m_Settings.maxPacketBytes;
    m_Host->maximumWaitingData = m_Settings.maxPacketBytes * 4;
    // Zero or less leaves the system's default. The system may grant a different size than asked,
    // which is why ReceiveBufferBytes reads it back from the socket.
    if (m_Settings.socketBufferBytes > 0) {
        enet_socket_set_option(m_Host->socket, ENET_SOCKOPT_RCVBUF, m_Settings.socketBufferBytes);
        enet_socket_set_option(m_Host->socket, ENET_SOCKOPT_SNDBUF, m_Settings.socketBufferBytes);
    }
    return true;
}

int EnetServerTransport::ReceiveBufferBytes() const {
    int bytes = 0;
    socklen_t size = sizeof bytes;
    if (!m_Host || getsockopt(m_Host->socket, SOL_SOCKET, SO_RCVBUF, &bytes, &size) != 0) return 0;
    return bytes;
}

std::uint16_t EnetServerTransport::Port() const { return m_Host ? m_Host->address.port : 0; }

void EnetServerTransport::Handle(ServerEvents& events, void* raw) {
    ENetEvent& event = *static_cast<ENetEvent*>(raw);
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: {
        const std::size_t slot = Slot(event.peer);
        std::uint32_t& generation = m_Generations[slot];
        // Skips 0, so even slot 0 never yields id 0, the value that means no connection.
        generation = generation + 1 == kGenerations ? 1 : generation + 1;
        const ConnectionId id = static_cast<ConnectionId>(generation << kSlotBits) | static_cast<ConnectionId>(slot);
        DiscardPending(slot);
        m_SlotIds[slot] = id;
        event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        // The 0 keeps ENet's own retry limit. With minimum and maximum equal, timeoutMs alone
        // decides how long reliable data may stay unacknowledged before the peer is given up.
        enet_peer_timeout(event.peer, 0, m_Settings.timeoutMs, m_Settings.timeoutMs);
        KeepThrottleOpen(event.peer);
        events.OnConnected(id);
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
        const auto id = static_cast<ConnectionId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
        const Channel channel = event.channelID == 0 ? Channel::Reliable : Channel::Unreliable;
        if (id != 0 && event.channelID < kChannels)
            events.OnReceived(id, channel, std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength));
        // The event owns the packet, so it is freed even if the handler closed the connection. The
        // span given to the handler ends here; bytes needed later must be copied.
        enet_packet_destroy(event.packet);
        break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
        const auto id = static_cast<ConnectionId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
        const std::size_t slot = Slot(event.peer);
        event.peer->data = nullptr;
        DiscardPending(slot);
        if (id == 0 || m_SlotIds[slot] != id) break; // closed by us: already forgotten
        // Cleared before the callback, so whatever the handler still sends to this id is dropped.
        m_SlotIds[slot] = 0;
        events.OnDisconnected(id, event.data == kByClient ? DisconnectCause::DisconnectByClientLogic
                                                          : DisconnectCause::DisconnectByClientTimeout);
        break;
    }
    case ENET_EVENT_TYPE_NONE: break;
    }
}

void EnetServerTransport::Poll(ServerEvents& events) { Wait(events, 0); }

std::size_t EnetServerTransport::Wait(ServerEvents& events, std::uint32_t timeoutMs) {
    return Wait(events, timeoutMs, m_Settings.maxEventsPerPoll);
}

std::size_t EnetServerTransport::Wait(ServerEvents& events, std::uint32_t timeoutMs, std::size_t most) {
    if (!m_Host) return 0;
    // A caller asking for 0 still gets one event, and nobody gets more than the configured bound.
    most = std::max<std::size_t>(std::min(most, m_Settings.maxEventsPerPoll), 1);
    std::size_t delivered = 0;
    ENetEvent event;
    int got = enet_host_service(m_Host, &event, timeoutMs);
    while (got > 0) {
        Handle(events, &event);
        // The remaining events stay with ENet or the socket for the next call. A count equal to
        // the bound therefore tells the caller that more may be waiting.
        if (++delivered == most) {
            ++m_FullPolls;
            break;
        }
        // What was already read first, then what the socket holds, without waiting again.
        got = enet_host_check_events(m_Host, &event);
        if (got == 0) got = enet_host_service(m_Host, &event, 0);
    }
    return delivered;
}

void EnetServerTransport::Send(ConnectionId id, Channel channel, const SharedBytes& bytes) {
    const ConnectionId one[] = {id};
    Broadcast(one, channel, bytes);
}

// With sendAtFlush the packet is held back here, because enet_host_service also sends whatever
// ENet has queued and would let it leave during a Wait.
void EnetServerTransport::Enqueue(ENetPeer* peer, Channel channel, ENetPacket* packet) {
    if (!m_Settings.sendAtFlush) {
        enet_peer_send(peer, static_cast<enet_uint8>(channel), packet);
        return;
    }
    const std::size_t slot = Slot(peer);
    // Our own claim on the packet: without it Broadcast would see a count of 0 and free it.
    ++packet->referenceCount;
    // Lists the slot once per filled queue. After a discard and a refill it can appear twice,
    // which is harmless: the first SendPending empties the queue and the second finds nothing.
    if (m_Pending[slot].empty()) m_PendingSlots.push_back(slot);
    m_Pending[slot].push_back(Pending{static_cast<std::uint8_t>(channel), packet});
}

void EnetServerTransport::SendPending(std::size_t slot) {
    for (const Pending& p : m_Pending[slot]) {
        // Gives back our claim before ENet adds its own. A small packet for three peers starts at
        // 3; the first goes to 2, then to 3 again if ENet accepts it, or stays at 2 for the other
        // two if refused.
        --p.packet->referenceCount;
        // A peer that is no longer connected refuses it, and then nobody else holds it.
        enet_peer_send(&m_Host->peers[slot], p.channel, p.packet);
        if (p.packet->referenceCount == 0) enet_packet_destroy(p.packet);
    }
    m_Pending[slot].clear();
}

// Freeing a packet also runs its ReleaseHold, so the discarded bytes leave the queue count. The
// slot may stay in m_PendingSlots.
void EnetServerTransport::DiscardPending(std::size_t slot) {
    for (const Pending& p : m_Pending[slot])
        if (--p.packet->referenceCount == 0) enet_packet_destroy(p.packet);
    m_Pending[slot].clear();
}

void EnetServerTransport::Broadcast(std::span<const ConnectionId> ids, Channel channel, const SharedBytes& bytes) {
    if (channel == Channel::Unreliable && bytes->size() <= kUnfragmentedBytes) {
        // Sent at a flush and let go, acknowledged or not: one packet serves every peer.
        ENetPacket* packet = MakePacket(channel, *bytes);
        for (ConnectionId id : ids)
            if (ENetPeer* peer = PeerOf(id)) Enqueue(peer, channel, packet);
        // Nobody took it: no id was current, or ENet refused it for each peer.
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
        return;
    }
    // Reliable bytes (and fragments, which ENet sends reliably) wait for the peer's acknowledgement:
    // each peer gets its own small packet over the shared bytes, so what waits for it can be counted.
    enet_uint32 flags = ENET_PACKET_FLAG_NO_ALLOCATE;
    if (channel == Channel::Reliable) flags |= ENET_PACKET_FLAG_RELIABLE;
    for (ConnectionId id : ids) {
        ENetPeer* peer = PeerOf(id);
        if (!peer) continue;
        ENetPacket* packet = enet_packet_create(bytes->data(), bytes->size(), flags);
        if (!packet) return;
        std::size_t& queued = m_Queued[Slot(peer)];
        packet->userData = new PacketHold{bytes, &queued};
        packet->freeCallback = &ReleaseHold;
        // Counted before Enqueue, so a packet refused there and freed below subtracts what was
        // added. A 300 byte message to three peers adds 300 to each counter while the bytes exist
        // once.
        queued += bytes->size();
        Enqueue(peer, channel, packet);
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
    }
}

// Covers bytes held for a flush as well as those ENet keeps until acknowledged. Small unreliable
// packets are not counted, and a stale id reads 0.
std::size_t EnetServerTransport::QueuedBytes(ConnectionId id) const {
    const ENetPeer* peer = PeerOf(id);
    return peer ? m_Queued[Slot(peer)] : 0;
}

void EnetServerTransport::Disconnect(ConnectionId id, DisconnectCause cause) {
    ENetPeer* peer = PeerOf(id);
    if (!peer) return;
    const std::size_t slot = Slot(peer);
    SendPending(slot); // the last words (a refusal) leave before the disconnect
    // From here the id is unknown, so closing a connection from this side brings no
    // OnDisconnected; the caller does its own cleanup.
    Forget(slot);
    // ENet first delivers what is queued for the peer, so a slow one can linger in its slot for a
    // while.
    enet_peer_disconnect_later(peer, ReasonCode(cause));
}

void EnetServerTransport::DisconnectNow(ConnectionId id, DisconnectCause cause) {
    ENetPeer* peer = PeerOf(id);
    if (!peer) return;
    const std::size_t slot = Slot(peer);
    DiscardPending(slot);
    Forget(slot);
    // Drops the queued packets at once, then tells the peer (which may never hear it).
    enet_peer_disconnect(peer, ReasonCode(cause));
}

std::uint64_t EnetServerTransport::DatagramsSent() const { return m_Host ? m_Host->totalSentPackets : 0; }

std::uint64_t EnetServerTransport::DatagramsReceived() const { return m_Host ? m_Host->totalReceivedPackets : 0; }

void EnetServerTransport::Flush() {
    if (!m_Host) return;
    for (std::size_t slot : m_PendingSlots) SendPending(slot);
    m_PendingSlots.clear();
    enet_host_flush(m_Host);
}

// Slots are dealt out by remainder: with 2 shares, share 0 takes the even slots and share 1 the
// odd ones. Calling it for each share from 0 to shares - 1 covers every waiting slot once.
void EnetServerTransport::Flush(std::size_t share, std::size_t shares) {
    if (!m_Host) return;
    if (shares <= 1) return Flush();
    std::erase_if(m_PendingSlots, [&](std::size_t slot) {
        if (slot % shares != share) return false;
        // Does not touch m_PendingSlots itself, so it may run inside the erase.
        SendPending(slot);
        return true;
    });
    // Works on the whole host: acknowledgements and resends for peers outside this share leave
    // too.
    enet_host_flush(m_Host);
}

// ---- client

EnetClientTransport::EnetClientTransport(EnetSettings settings) : m_Settings(settings) { EnsureEnet(); }

EnetClientTransport::~EnetClientTransport() {
    if (m_Peer) enet_peer_disconnect_now(m_Peer, kByClient);
    Close();
}

void EnetClientTransport::Close() {
    if (m_Host) enet_host_destroy(m_Host);
    m_Host = nullptr;
    m_Peer = nullptr;
    m_Connected = false;
}

// True means only that the attempt has begun; the outcome arrives through Wait. While a host is
// open it returns false and leaves the last error as it was.
bool EnetClientTransport::Connect(const std::string& text) {
    if (m_Host) return false;
    m_LastError.clear();
    std::string hostName;
    std::uint16_t port = 0;
    if (!ParseHostPort(text, hostName, port)) {
        m_LastError = "'" + text + "' is not HOST:PORT";
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, hostName.c_str()) != 0) {
        m_LastError = "the host name '" + hostName + "' does not resolve";
        return false;
    }
    address.port = port;
    m_Host = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!m_Host) {
        m_LastError = "no UDP socket could be opened";
        return false;
    }
    m_Host->maximumPacketSize = m_Settings.maxPacketBytes;
    m_Peer = enet_host_connect(m_Host, &address, kChannels, 0);
    if (!m_Peer) {
        Close();
        return false;
    }
    enet_peer_timeout(m_Peer, 0, m_Settings.timeoutMs, m_Settings.timeoutMs);
    // Connecting again before the next Wait cancels the report of an earlier local Disconnect,
    // which would otherwise look like the end of the new connection.
    m_LocalDisconnect = false;
    return true;
}

void EnetClientTransport::Send(Channel channel, std::span<const std::uint8_t> bytes) {
    if (!m_Peer || !m_Connected) return;
    ENetPacket* packet = MakePacket(channel, bytes);
    // ENet takes ownership only when it accepts the packet.
    if (enet_peer_send(m_Peer, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
}

void EnetClientTransport::Disconnect() {
    if (!m_Host) return;
    if (m_Peer && m_Connected) {
        // Tell the server, give the notice a moment to leave, then drop the host.
        enet_peer_disconnect(m_Peer, kByClient);
        enet_host_flush(m_Host);
    } else if (m_Peer) {
        enet_peer_reset(m_Peer);
    }
    Close();
    // The callback is left to the next Wait, so Disconnect can be called from inside a handler
    // without re-entering it.
    m_LocalDisconnect = true;
}

void EnetClientTransport::Handle(ClientEvents& events, void* raw) {
    ENetEvent& event = *static_cast<ENetEvent*>(raw);
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        m_Connected = true;
        KeepThrottleOpen(m_Peer);
        events.OnTransportConnected();
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        if (event.channelID < kChannels)
            events.OnTransportReceived(event.channelID == 0 ? Channel::Reliable : Channel::Unreliable,
                                       std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength));
        enet_packet_destroy(event.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT: {
        const bool wasConnected = m_Connected;
        const enet_uint32 reason = event.data;
        m_Peer = nullptr;
        DisconnectCause cause = DisconnectCause::DisconnectByServerTimeout;
        // An attempt that never connected counts as a failed connect, whatever the reason code.
        // The text gives whole seconds where it can: 5000 becomes "5 s", 2500 becomes "2500 ms".
        if (!wasConnected) {
            cause = DisconnectCause::ExceptionOnConnect;
            const std::uint32_t ms = m_Settings.timeoutMs;
            m_LastError = "no answer within " + (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
        }
        else if (reason == kByServer) cause = DisconnectCause::DisconnectByServerLogic;
        else if (reason == kByProtocol) cause = DisconnectCause::InvalidProtocolVersion;
        m_Connected = false;
        events.OnTransportDisconnected(cause);
        break;
    }
    case ENET_EVENT_TYPE_NONE: break;
    }
}

void EnetClientTransport::Poll(ClientEvents& events) { Wait(events, 0); }

void EnetClientTransport::Wait(ClientEvents& events, std::uint32_t timeoutMs) {
    // Checked before m_Host, since Disconnect has already closed the host. The report is made
    // once, and nothing is serviced in that call.
    if (m_LocalDisconnect) {
        m_LocalDisconnect = false;
        events.OnTransportDisconnected(DisconnectCause::DisconnectByClientLogic);
        return;
    }
    if (!m_Host) return;
    ENetEvent event;
    int got = enet_host_service(m_Host, &event, timeoutMs);
    while (got > 0 && m_Host) {
        Handle(events, &event);
        if (!m_Host) return; // the handler disconnected
        // The disconnect event cleared the peer, so the host goes as well. Until then Connect
        // returns false, so a handler cannot reconnect from within the callback just by calling
        // it.
        if (!m_Peer) {
            Close();
            return;
        }
        got = enet_host_service(m_Host, &event, 0);
    }
}

std::uint64_t EnetClientTransport::DatagramsReceived() const { return m_Host ? m_Host->totalReceivedPackets : 0; }

int EnetClientTransport::Socket() const { return m_Host ? static_cast<int>(m_Host->socket) : -1; }

void EnetClientTransport::Flush() {
    if (m_Host) enet_host_flush(m_Host);
}

} // namespace ew::net
