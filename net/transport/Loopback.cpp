/*
 * Carries messages between servers and clients in one process, with delay, loss and jitter
 * computed from a clock that moves only when advanced. Each connection is a link held by the
 * network, with one packet queue per direction. One side's calls stamp a packet with a due time
 * and queue it; the other side's Poll takes out what is due and turns it into callbacks. So a
 * message needs the clock to reach its due time and then a Poll by the receiver. Closing a link
 * stops new sends at once, but the link stays until the server's Poll finds both queues empty and
 * no client attached.
 */
#include "net/transport/Loopback.h"

#include <algorithm>

namespace ew::net {

LoopbackNetwork::LoopbackNetwork(LoopbackConditions conditions)
    : m_Conditions(conditions), m_Random(conditions.seed) {}

LoopbackNetwork::~LoopbackNetwork() {
    for (auto& [id, link] : m_Links)
        if (link.client) link.client->m_Id = 0;
}

// Reseeding restarts the random sequence, so the same calls from here on give the same losses and
// jitter. Packets already queued keep the due times they were given.
void LoopbackNetwork::SetConditions(const LoopbackConditions& conditions) {
    m_Conditions = conditions;
    m_Random.seed(conditions.seed);
}

std::unique_ptr<LoopbackServerTransport> LoopbackNetwork::CreateServer(const std::string& address) {
    return std::make_unique<LoopbackServerTransport>(*this, address);
}

std::unique_ptr<LoopbackClientTransport> LoopbackNetwork::CreateClient() {
    return std::make_unique<LoopbackClientTransport>(*this);
}

LoopbackServerTransport* LoopbackNetwork::ServerAt(const std::string& address) {
    auto it = m_Servers.find(address);
    return it == m_Servers.end() ? nullptr : it->second;
}

// Queues one packet, or drops it when it is unreliable data that loses the draw. A packet sent at
// 2.0 with a delay of 0.5 is due at 2.5, plus jitter if it is unreliable data.
void LoopbackNetwork::Push(Queue& q, Kind kind, Channel channel, SharedBytes bytes, DisconnectCause cause) {
    Packet p;
    p.kind = kind;
    p.channel = channel;
    p.cause = cause;
    p.bytes = std::move(bytes);
    p.order = m_Order++;
    p.at = m_Now + m_Conditions.delay;
    if (kind == Kind::Data && channel == Channel::Unreliable) {
        // The random generator is used only when loss or jitter is above zero, so turning either
        // on changes the values later draws get. A dropped packet returns before its bytes are
        // counted.
        if (m_Conditions.unreliableLoss > 0.0 &&
            std::uniform_real_distribution<double>(0.0, 1.0)(m_Random) < m_Conditions.unreliableLoss) {
            ++m_UnreliableDropped;
            return;
        }
        if (m_Conditions.unreliableJitter > 0.0)
            p.at += std::uniform_real_distribution<double>(0.0, m_Conditions.unreliableJitter)(m_Random);
    } else {
        // Reliable traffic and connection events never overtake each other.
        p.at = std::max(p.at, q.lastReliableAt);
        // Lowering the delay midway would otherwise let later traffic overtake. With one packet
        // due at 1.5, another computed as due at 1.2 is raised to 1.5, and its higher order number
        // keeps it second.
        q.lastReliableAt = p.at;
    }
    // PopDue subtracts the same size, so the count matches the data still in the queue.
    if (p.bytes) q.bytes += p.bytes->size();
    // Jitter can put a packet anywhere in the queue, so its place is searched for. PopDue looks
    // only at the front and relies on this sorting.
    auto pos = std::upper_bound(q.packets.begin(), q.packets.end(), p, [](const Packet& a, const Packet& b) {
        return a.at < b.at || (a.at == b.at && a.order < b.order);
    });
    q.packets.insert(pos, std::move(p));
}

// A packet due exactly now counts as due, so with no delay or jitter it can be polled without
// advancing the clock.
bool LoopbackNetwork::PopDue(Queue& q, Packet& out) {
    if (q.packets.empty() || q.packets.front().at > m_Now) return false;
    out = std::move(q.packets.front());
    q.packets.pop_front();
    if (out.bytes) q.bytes -= out.bytes->size();
    return true;
}

// Traffic in flight both ways is lost, and each side finds only its timeout. The queues must be
// cleared before the notices are pushed, or the notices would go too.
void LoopbackNetwork::Sever(ConnectionId id) {
    auto it = m_Links.find(id);
    if (it == m_Links.end() || !it->second.open) return;
    Link& link = it->second;
    link.open = false;
    link.toServer.Clear();
    link.toClient.Clear();
    Push(link.toServer, Kind::Disconnect, Channel::Reliable, {}, DisconnectCause::DisconnectByClientTimeout);
    Push(link.toClient, Kind::Disconnect, Channel::Reliable, {}, DisconnectCause::DisconnectByServerTimeout);
}

// ---- server side

LoopbackServerTransport::LoopbackServerTransport(LoopbackNetwork& network, std::string address)
    : m_Network(network), m_Address(std::move(address)) {
    m_Network.m_Servers[m_Address] = this;
}

LoopbackServerTransport::~LoopbackServerTransport() {
    m_Network.m_Servers.erase(m_Address);
    for (auto& [id, link] : m_Network.m_Links) {
        if (link.address != m_Address || !link.open) continue;
        // Data already on its way to the client stays queued, while data for the server is
        // discarded.
        link.open = false;
        link.toServer.Clear();
        m_Network.Push(link.toClient, LoopbackNetwork::Kind::Disconnect, Channel::Reliable, {},
                       DisconnectCause::DisconnectByServerTimeout);
    }
}

void LoopbackServerTransport::Poll(ServerEvents& events) {
    // Connection by connection, in id order: deterministic for a given sequence of calls.
    for (auto it = m_Network.m_Links.begin(); it != m_Network.m_Links.end();) {
        const ConnectionId id = it->first;
        LoopbackNetwork::Link& link = it->second;
        if (link.address != m_Address) {
            ++it;
            continue;
        }
        LoopbackNetwork::Packet p;
        bool gone = false;
        // A callback may disconnect this connection: that empties the queue, and the loop then
        // ends by itself.
        while (!gone && m_Network.PopDue(link.toServer, p)) {
            switch (p.kind) {
            case LoopbackNetwork::Kind::Connect: events.OnConnected(id); break;
            case LoopbackNetwork::Kind::Data: events.OnReceived(id, p.channel, *p.bytes); break;
            case LoopbackNetwork::Kind::Disconnect:
                events.OnDisconnected(id, p.cause);
                gone = true;
                break;
            }
        }
        // A link both sides have finished with can go.
        if (!link.open && !link.client && link.toServer.packets.empty() && link.toClient.packets.empty())
            it = m_Network.m_Links.erase(it);
        else
            ++it;
    }
}

void LoopbackServerTransport::Send(ConnectionId id, Channel channel, const SharedBytes& bytes) {
    auto it = m_Network.m_Links.find(id);
    if (it == m_Network.m_Links.end() || !it->second.open) return;
    m_Network.Push(it->second.toClient, LoopbackNetwork::Kind::Data, channel, bytes);
}

std::size_t LoopbackServerTransport::QueuedBytes(ConnectionId id) const {
    auto it = m_Network.m_Links.find(id);
    return it == m_Network.m_Links.end() ? 0 : it->second.toClient.bytes;
}

// Reliable data sent earlier still reaches the client ahead of the notice. The server gets no
// OnDisconnected for a connection it closes itself, since its incoming queue is emptied and
// nothing is added.
void LoopbackServerTransport::Disconnect(ConnectionId id, DisconnectCause cause) {
    auto it = m_Network.m_Links.find(id);
    if (it == m_Network.m_Links.end() || !it->second.open) return;
    it->second.open = false;
    it->second.toServer.Clear();
    // The client learns of a protocol version mismatch as such; other causes reach it as a plain
    // server disconnect.
    const DisconnectCause clientSees =
        cause == DisconnectCause::InvalidProtocolVersion ? cause : DisconnectCause::DisconnectByServerLogic;
    m_Network.Push(it->second.toClient, LoopbackNetwork::Kind::Disconnect, Channel::Reliable, {}, clientSees);
}

void LoopbackServerTransport::DisconnectNow(ConnectionId id, DisconnectCause cause) {
    auto it = m_Network.m_Links.find(id);
    if (it == m_Network.m_Links.end() || !it->second.open) return;
    it->second.toClient.Clear();
    // Clear leaves this time as it was, so without the reset the notice could still wait for data
    // just thrown away. At 4.0 with a delay of 0.5 it is due at 4.5, even if the last reliable
    // packet was due at 5.0.
    it->second.toClient.lastReliableAt = 0.0;
    Disconnect(id, cause);
}

// ---- client side

LoopbackClientTransport::LoopbackClientTransport(LoopbackNetwork& network) : m_Network(network) {}

LoopbackClientTransport::~LoopbackClientTransport() {
    auto it = m_Network.m_Links.find(m_Id);
    if (it == m_Network.m_Links.end()) return;
    // The link may outlive this object, so it must not keep the pointer. What the client had
    // already sent stays queued for the server, ahead of the timeout when it is reliable.
    it->second.client = nullptr;
    if (it->second.open) {
        // Vanishing without a word looks like a timeout to the server.
        it->second.open = false;
        it->second.toClient.Clear();
        m_Network.Push(it->second.toServer, LoopbackNetwork::Kind::Disconnect, Channel::Reliable, {},
                       DisconnectCause::DisconnectByClientTimeout);
    } else {
        it->second.toClient.Clear();
    }
}

// False means only that this client already has a connection. An address with no server still
// returns true, and the failure arrives through Poll after the usual delay.
bool LoopbackClientTransport::Connect(const std::string& address) {
    if (m_Id != 0) return false;
    const ConnectionId id = m_Network.m_NextId++;
    LoopbackNetwork::Link& link = m_Network.m_Links[id];
    link.address = address;
    link.client = this;
    m_Id = id;
    if (!m_Network.ServerAt(address)) {
        link.open = false;
        m_Network.Push(link.toClient, LoopbackNetwork::Kind::Disconnect, Channel::Reliable, {},
                       DisconnectCause::ExceptionOnConnect);
        return true;
    }
    m_Network.Push(link.toServer, LoopbackNetwork::Kind::Connect, Channel::Reliable, {});
    m_Network.Push(link.toClient, LoopbackNetwork::Kind::Connect, Channel::Reliable, {});
    return true;
}

void LoopbackClientTransport::Send(Channel channel, std::span<const std::uint8_t> bytes) {
    auto it = m_Network.m_Links.find(m_Id);
    if (it == m_Network.m_Links.end() || !it->second.open) return;
    // The span does not own its data and the packet outlives this call, so the bytes are copied.
    m_Network.Push(it->second.toServer, LoopbackNetwork::Kind::Data, channel, Share(Bytes(bytes.begin(), bytes.end())));
}

void LoopbackClientTransport::Disconnect() {
    auto it = m_Network.m_Links.find(m_Id);
    if (it == m_Network.m_Links.end()) return;
    LoopbackNetwork::Link& link = it->second;
    if (link.open) {
        link.open = false;
        m_Network.Push(link.toServer, LoopbackNetwork::Kind::Disconnect, Channel::Reliable, {},
                       DisconnectCause::DisconnectByClientLogic);
    }
    // Whatever the server sent is dropped, including a disconnect notice not yet polled; the
    // client then reports its own cause instead.
    link.toClient.Clear();
    link.client = nullptr;
    m_Id = 0;
    // With the id cleared, Poll no longer finds the link, so the event goes through this list.
    m_LocalEvents.push_back(DisconnectCause::DisconnectByClientLogic);
}

void LoopbackClientTransport::Poll(ClientEvents& events) {
    while (!m_LocalEvents.empty()) {
        const DisconnectCause cause = m_LocalEvents.front();
        // Removed before the callback, so a callback that polls again does not report it twice.
        m_LocalEvents.pop_front();
        events.OnTransportDisconnected(cause);
    }
    auto it = m_Network.m_Links.find(m_Id);
    if (it == m_Network.m_Links.end()) return;
    LoopbackNetwork::Packet p;
    // The id is checked each time because a callback may call Disconnect, which clears it; that
    // event is then reported by the next Poll.
    while (m_Id != 0 && m_Network.PopDue(it->second.toClient, p)) {
        switch (p.kind) {
        case LoopbackNetwork::Kind::Connect: events.OnTransportConnected(); break;
        case LoopbackNetwork::Kind::Data: events.OnTransportReceived(p.channel, *p.bytes); break;
        case LoopbackNetwork::Kind::Disconnect: {
            it->second.client = nullptr;
            // Cleared before the callback, so the callback can call Connect straight away.
            m_Id = 0;
            events.OnTransportDisconnected(p.cause);
            return;
        }
        }
    }
}

} // namespace ew::net
