#pragma once
// One room host of a server process: its own ENet host on its own port, its own RoomServer, and its
// own thread that ticks them. The workers of a process share the registry and the placement.
#include "engine/base/Log.h"
#include "net/server/RoomServer.h"
#include "net/transport/Enet.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ew::net {

struct WorkerSettings {
    EnetSettings enet;
    int tickMs = 5; // 0: answer each packet as it comes
    ServerLimits limits;
};

class RoomWorker {
public:
    using Clock = std::chrono::steady_clock;

    RoomWorker(std::string logName, std::size_t index, RoomRegistry& registry, WorkerSettings settings);
    ~RoomWorker();
    RoomWorker(const RoomWorker&) = delete;
    RoomWorker& operator=(const RoomWorker&) = delete;

    bool Listen(const std::string& bindAddress, std::uint16_t port, std::string& error);
    std::uint16_t Port() const { return m_Transport.Port(); }
    int ReceiveBufferBytes() const { return m_Transport.ReceiveBufferBytes(); }
    std::size_t Index() const { return m_Index; }
    ew::Log& Log() { return m_Log; }
    // Set up before Start; only the worker's thread touches it afterwards.
    RoomServer& Server() { return m_Server; }

    // Runs the tick loop on the worker's thread until Stop. Every worker of a process takes the same
    // `start`, so their clocks agree (room placement compares them).
    void Start(Clock::time_point start, RoomPlacement* placement);
    void Stop();

    // What the worker last reported, at most a tenth of a second old; safe from any thread.
    ServerStats Snapshot() const;
    std::uint64_t FullPolls() const { return m_FullPolls.load(std::memory_order_relaxed); }
    std::uint64_t DatagramsSent() const { return m_DatagramsSent.load(std::memory_order_relaxed); }
    std::uint64_t DatagramsReceived() const { return m_DatagramsReceived.load(std::memory_order_relaxed); }

private:
    void Run(Clock::time_point start, RoomPlacement* placement);

    ew::Log m_Log;
    std::size_t m_Index;
    WorkerSettings m_Settings;
    EnetServerTransport m_Transport;
    RoomServer m_Server;
    std::atomic<bool> m_Stop{false};
    std::atomic<std::uint64_t> m_FullPolls{0};
    std::atomic<std::uint64_t> m_DatagramsSent{0};
    std::atomic<std::uint64_t> m_DatagramsReceived{0};
    mutable std::mutex m_SnapshotMutex;
    ServerStats m_Snapshot;
    std::thread m_Thread;
};

} // namespace ew::net
