/*
 * Compares hosts by the pair (players, rooms), which Report stores without a lock and Place reads.
 * Place also counts its own recent choices, so rooms placed in quick succession spread out before
 * the hosts report again.
 */
#include "net/server/RoomPlacement.h"

#include <algorithm>
#include <tuple>

namespace ew::net {

RoomPlacement::RoomPlacement(std::vector<HostAddress> hosts) : m_Hosts(hosts.size()) {
    for (std::size_t i = 0; i < hosts.size(); ++i) m_Hosts[i].address = std::move(hosts[i]);
}

void RoomPlacement::Report(std::size_t index, std::size_t players, std::size_t rooms) {
    if (index >= m_Hosts.size()) return;
    m_Hosts[index].players.store(players, std::memory_order_relaxed);
    m_Hosts[index].rooms.store(rooms, std::memory_order_relaxed);
}

const HostAddress& RoomPlacement::Place(double now) {
    std::lock_guard lock(m_Mutex);
    std::size_t best = 0;
    std::tuple<std::size_t, std::size_t> bestLoad{SIZE_MAX, SIZE_MAX};
    for (std::size_t i = 0; i < m_Hosts.size(); ++i) {
        Load& host = m_Hosts[i];
        std::erase_if(host.pendingUntil, [&](double until) { return until <= now; });
        const std::size_t pending = host.pendingUntil.size();
        // Each pending room adds one to both numbers: with hosts at (3, 1) and (3, 2), the first
        // is chosen and then counts as (4, 2), so the next room goes to the second.
        const std::tuple<std::size_t, std::size_t> load{host.players.load(std::memory_order_relaxed) + pending,
                                                        host.rooms.load(std::memory_order_relaxed) + pending};
        if (load < bestLoad) {
            bestLoad = load;
            best = i;
        }
    }
    m_Hosts[best].pendingUntil.push_back(now + kPendingSeconds);
    return m_Hosts[best].address;
}

} // namespace ew::net
