#include "net/server/RoomWorker.h"

#include <algorithm>

namespace ew::net {
namespace {
// The parts of a tick: each takes in what arrived and sends to one share of the connections. The
// more there are, the smaller each burst of sends and the sooner an arrival is taken in; past about
// 2 ms a slice, or 16 slices, the latency measured no lower.
int SlicesOf(int tickMs) { return std::clamp(tickMs / 2, 1, 16); }
} // namespace

RoomWorker::RoomWorker(std::string logName, std::size_t index, RoomRegistry& registry, WorkerSettings settings)
    : m_Log(std::move(logName)), m_Index(index), m_Settings(settings), m_Transport(settings.enet),
      m_Server(m_Log, m_Transport, registry, settings.limits) {}

RoomWorker::~RoomWorker() { Stop(); }

bool RoomWorker::Listen(const std::string& bindAddress, std::uint16_t port, std::string& error) {
    return m_Transport.Listen(bindAddress, port, error);
}

void RoomWorker::Start(Clock::time_point start, RoomPlacement* placement) {
    m_Thread = std::thread([this, start, placement] { Run(start, placement); });
}

void RoomWorker::Stop() {
    m_Stop = true;
    if (m_Thread.joinable()) m_Thread.join();
}

ServerStats RoomWorker::Snapshot() const {
    std::lock_guard lock(m_SnapshotMutex);
    return m_Snapshot;
}

void RoomWorker::Run(Clock::time_point start, RoomPlacement* placement) {
    const int tickMs = m_Settings.tickMs;
    const int slices = SlicesOf(tickMs);
    double nextReport = 0.0;
    double lastBehindAt = -1e9;
    double fullSince = -1.0; // start of the current run of ticks that stopped at the bound; negative: none
    // A full tick alone is a burst: the next starts at once and takes the rest. Only ticks full
    // for longer than several ticks' time say the worker cannot keep up.
    const double behindAfter = std::max(0.1, 5.0 * tickMs / 1000.0);
    const auto tick = std::chrono::microseconds(tickMs * 1000);
    bool hurry = false; // the last tick stopped at the bound: take the next one in at once
    auto tickEnd = Clock::now() + tick;
    while (!m_Stop.load(std::memory_order_relaxed)) {
        // One tick: take in what arrives (at most maxEventsPerPoll events), update once, send.
        // The tick runs in a few slices: each takes in what arrived and sends to one share of the
        // connections what waits for them, so every connection gets one send a tick, a tick's length
        // after the last, and the sends of a busy tick do not leave in one burst at its end (the
        // last connections of a burst wait for all the others). Ticks keep their pace: the next
        // begins where this one ends. A tick that stopped at the bound starts the next one at once.
        const auto tickStart = tickEnd - tick;
        std::size_t delivered = 0;
        double now = 0.0;
        const auto clockNow = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        if (tickMs == 0 || hurry) {
            delivered = m_Transport.Wait(m_Server, tickMs > 0 ? 0 : 5);
            now = clockNow();
            m_Server.Update(now);
            m_Transport.Flush();
        } else {
            for (int slice = 0; slice < slices; ++slice) {
                std::this_thread::sleep_until(tickStart + tick * (slice + 1) / slices);
                if (delivered < m_Settings.enet.maxEventsPerPoll)
                    delivered += m_Transport.Wait(m_Server, 0, m_Settings.enet.maxEventsPerPoll - delivered);
                if (slice + 1 == slices) {
                    now = clockNow();
                    m_Server.Update(now);
                }
                m_Transport.Flush(static_cast<std::size_t>(slice), static_cast<std::size_t>(slices));
            }
        }
        const bool behind = delivered >= m_Settings.enet.maxEventsPerPoll;
        hurry = behind;
        // Shed from when ticks have been full for a while until a second has passed without that.
        if (!behind) fullSince = -1.0;
        else if (fullSince < 0.0) fullSince = now;
        if (behind && now - fullSince >= behindAfter) lastBehindAt = now;
        m_Server.SetShedding(now - lastBehindAt < 1.0);
        if (now >= nextReport) {
            const ServerStats stats = m_Server.Stats();
            if (placement) placement->Report(m_Index, stats.players, stats.rooms);
            {
                std::lock_guard lock(m_SnapshotMutex);
                m_Snapshot = stats;
            }
            m_FullPolls.store(m_Transport.FullPolls(), std::memory_order_relaxed);
            m_DatagramsSent.store(m_Transport.DatagramsSent(), std::memory_order_relaxed);
            m_DatagramsReceived.store(m_Transport.DatagramsReceived(), std::memory_order_relaxed);
            nextReport = now + 0.1;
        }
        // Behind, or so late that the next tick's slices are gone: start the pace again from now.
        tickEnd += tick;
        if (hurry || tickEnd < Clock::now()) tickEnd = Clock::now() + tick;
    }
}

} // namespace ew::net
