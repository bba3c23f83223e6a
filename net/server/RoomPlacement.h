#pragma once
// Chooses the room host of a new room among the hosts of one process: the least loaded one. Each
// host's thread reports its load; any host's thread may place a room.
#include "net/server/RoomRegistry.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace ew::net {

class RoomPlacement {
public:
    // How long a placed room counts on its host before its creator has arrived there.
    static constexpr double kPendingSeconds = 2.0;

    explicit RoomPlacement(std::vector<HostAddress> hosts);

    std::size_t HostCount() const { return m_Hosts.size(); }
    const HostAddress& Host(std::size_t index) const { return m_Hosts[index].address; }
    // Called from host `index`'s own thread.
    void Report(std::size_t index, std::size_t players, std::size_t rooms);
    // The host with the fewest players (a room just placed counts as its creator), then the fewest
    // rooms, then the first. `now` in seconds, steadily increasing.
    const HostAddress& Place(double now);

private:
    struct Load {
        HostAddress address;
        std::atomic<std::size_t> players{0};
        std::atomic<std::size_t> rooms{0};
        std::vector<double> pendingUntil; // rooms placed here whose creator may not have arrived; under m_Mutex
    };
    std::vector<Load> m_Hosts;
    std::mutex m_Mutex;
};

} // namespace ew::net
