/*
 * Runs a number of complete game devices in this process against a real server, measures them for
 * a set time and prints the figures. RunGameLoad builds the devices, deals whole rooms out to
 * Worker threads and then drives all of them through one shared atomic phase. Each Worker reads
 * that phase once a round, acts on a change, then steps its devices. Progress comes back through
 * the workers' atomics; the devices' figures and the frame times are plain data that the main
 * thread reads only after joining the threads.
 */
#include "apps/emberwild-loadtest/GameLoad.h"

#include "apps/emberwild-loadtest/ProcStats.h"
#include "content/bot/BotFighting.h"
#include "content/bot/PlayerBot.h"
#include "content/scenes/GameContent.h"
#include "content/scenes/MenuScene.h"
#include "engine/core/Core.h"
#include "game/core/GameStatics.h"
#include "net/client/NetworkService.h"
#include "net/transport/Enet.h"
#include "services/backend/BackendClient.h"
#include "services/device/DeviceServices.h"

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ew::loadtest {
namespace {

using Clock = std::chrono::steady_clock;

// An event code the game does not use: the probe every other player of the room must receive.
constexpr std::uint8_t kProbeEvent = 201;

// Steady-clock seconds have no meaning as a date; only differences between two readings are used.
double Seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }
double NowSeconds() { return Seconds(Clock::now()); }

// RunGameLoad alone sets the phase, in this order. Joining must stay the first one, because
// Worker::Run starts out assuming it.
enum class Phase : int { Joining, Measuring, Draining, Leaving, Done };

// What one device did while the load was measured.
struct DeviceFigures {
    std::uint64_t frames = 0;
    std::uint64_t rpcs = 0, streams = 0;
    std::uint64_t probesSent = 0, probesReceived = 0;
    std::uint64_t errors = 0;
    // Sampled once, when the measure ends, and not tracked from frame to frame.
    bool playedThrough = false;
};

// One player's device: the game's content, its menu, its bot, a client of the real server.
class LoadDevice final : public net::NetworkCallbacks {
public:
    // Name, user id and device id are all built from room and index, so no two devices of a run
    // share an identity: room 3, device 2 is "load3-2" and "device-load-3-2".
    LoadDevice(int room, int index, const std::string& server, const std::string& backendHost,
               std::uint16_t backendPort, std::uint32_t seed)
        : m_App(AppOptions{.name = fmt::format("load{}-{}", room, index), .seed = seed, .consoleLog = false}),
          m_Network(m_App.SetService(std::make_unique<net::NetworkService>(
              m_App, std::make_unique<net::EnetClientTransport>(), net::NetworkSettings{.serverAddress = server}))) {
        // Counts error lines and keeps the text of the first, which is copied because the sink is
        // only handed a view.
        m_App.GetLog().AddSink([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Error) return;
            ++m_Errors;
            if (m_FirstError.empty()) m_FirstError = text;
        });
        m_Network.SetNickname(m_App.Name());
        m_Network.SetUserId(fmt::format("device-load-{}-{}", room, index));
        services::DeviceInfo info;
        info.model = "Load";
        info.uniqueId = fmt::format("load-device-{}-{}", room, index);
        info.os = "Linux";
        m_App.SetService(std::make_unique<services::DeviceServices>(
            m_App.GetLog(), std::move(info), std::make_unique<services::HttpBackendClient>(backendHost, backendPort),
            services::PlatformServices::Embedded(m_App.GetLog())));
        content::RegisterGameContent(m_App);
        content::RequestNickname(m_App, m_App.Name());
        // As a headless device does: the menu enters the room once the login has answered, and
        // the bot plays through the on-screen controls.
        content::RequestRoom(m_App, fmt::format("game-{}", room));
        content::StartBotFighting(content::StartPlayerBot(m_App, seed));
        m_Network.AddCallbackTarget(*this);
        m_App.Scenes().LoadSceneNow(content::kMenuSceneIndex);
        // Taken last, so the setup above is not charged to the first frame.
        m_Last = NowSeconds();
    }
    // The network service belongs to m_App and is still alive here, while it still holds a
    // reference to this object.
    ~LoadDevice() override { m_Network.RemoveCallbackTarget(*this); }
    // The log sink and the callback registration both hold this object's address, so a copy would
    // not be registered and a moved device would leave them dangling.
    LoadDevice(const LoadDevice&) = delete;
    LoadDevice& operator=(const LoadDevice&) = delete;

    // One frame of the elapsed real time (a stall counts as one long frame); its cost in ms.
    double Step() {
        // The game's step is clamped to between 0.1 ms and 100 ms: after a 250 ms stall the game
        // advances by only 100 ms. The returned cost is not clamped, so the stall still shows in
        // the percentiles when it happened inside the step.
        const double now = NowSeconds();
        const float dt = static_cast<float>(std::clamp(now - m_Last, 1e-4, 0.1));
        m_Last = now;
        m_App.Step(dt);
        return (NowSeconds() - now) * 1000.0;
    }

    // Being in the room is not enough: the map scene must be active and the local player must
    // exist. Joining waits for this, and probes are sent only while it holds.
    bool Playing() {
        return m_Network.InRoom() && m_App.Scenes().ActiveSceneIndex() == content::kMapSceneIndex &&
               game::GameStatics::Of(m_App).LocalPlayer.Get() != nullptr;
    }

    // Counts only what RaiseEvent accepted, since each counted probe is later expected from the
    // other players of the room. The sender is not among the receivers, hence the players - 1 in
    // RunGameLoad.
    void SendProbe() {
        if (m_Network.RaiseEvent(kProbeEvent, net::Value(std::int32_t{1}), true, net::EventReceivers::Others))
            ++m_ProbesSent;
    }

    // The traffic counters keep running, so the measure is a difference: 120 calls at the start
    // and 1020 at the end give 900. Errors are reset instead, which drops those logged while
    // joining.
    void BeginMeasure() {
        m_Base = Snapshot();
        m_Errors = 0;
        m_FirstError.clear();
    }
    // Fixes everything but the received probes. Errors logged later, while draining or leaving, no
    // longer reach the figures. The frames are already in m_Figures from CountFrame, so that field
    // must not be overwritten here.
    void EndMeasure() {
        const DeviceFigures end = Snapshot();
        m_Figures.rpcs = end.rpcs - m_Base.rpcs;
        m_Figures.streams = end.streams - m_Base.streams;
        m_Figures.probesSent = m_ProbesSent;
        m_Figures.playedThrough = Playing();
        m_Figures.errors = m_Errors;
    }
    // Probes that came after the measure are still ones sent during it: the drain waits for them.
    DeviceFigures Figures() const {
        DeviceFigures f = m_Figures;
        f.probesReceived = m_ProbesReceived;
        return f;
    }
    void CountFrame() { ++m_Figures.frames; }
    void Leave() {
        if (m_Network.InRoom()) m_Network.LeaveRoom();
    }
    void Disconnect() { m_Network.Disconnect(); }
    const std::string& FirstError() const { return m_FirstError; }
    const std::string& Name() const { return m_App.Name(); }
    // The failure text if there is one, otherwise the name of the client's state.
    std::string Why() const { return m_Network.Failure().empty() ? std::string(net::ClientStateName(m_Network.State())) : m_Network.Failure(); }

    void OnEvent(std::uint8_t code, const net::Value&, const net::PlayerInfo&) override {
        if (code == kProbeEvent && m_Counting) ++m_ProbesReceived;
    }
    // Never switched off again: probes that arrive during the drain have to count too.
    void StartCounting() { m_Counting = true; }

private:
    DeviceFigures Snapshot() const {
        DeviceFigures f;
        f.rpcs = m_Network.Traffic().rpcsReceived;
        f.streams = m_Network.Traffic().streamsReceived;
        return f;
    }

    // Must be declared before m_Network, which refers to a service that the constructor places in
    // this App.
    App m_App;
    net::NetworkService& m_Network;
    double m_Last = 0.0;
    DeviceFigures m_Base, m_Figures;
    std::uint64_t m_ProbesSent = 0, m_ProbesReceived = 0, m_Errors = 0;
    bool m_Counting = false;
    std::string m_FirstError;
};

// One thread's share of the rooms: it steps each of its devices in turn, a frame each round.
class Worker {
public:
    // A probe rate of 2 gives an interval of 0.5 s; a rate of 0 gives an interval of 0, which Run
    // takes as no probes at all. The phase is kept by reference and has to outlive the worker.
    Worker(std::vector<LoadDevice*> devices, int fps, double probeRate, const std::atomic<int>& phase)
        : m_Devices(std::move(devices)), m_Frame(1.0 / fps), m_ProbeEvery(probeRate > 0 ? 1.0 / probeRate : 0.0),
          m_Phase(phase) {}

    void Start() { m_Thread = std::thread([this] { Run(); }); }
    // Needed before a started worker is destroyed: a std::thread that is still joinable ends the
    // program in its destructor.
    void Join() {
        if (m_Thread.joinable()) m_Thread.join();
    }
    int Playing() const { return m_Playing.load(); }
    // Once the measure has ended on every device of this thread: the probes they sent in it, and
    // those received so far.
    bool Ended() const { return m_Ended.load(); }
    std::uint64_t ProbesSent() const { return m_ProbesSent.load(); }
    std::uint64_t ProbesReceived() const { return m_ProbesReceived.load(); }
    // Not synchronised, as the thread appends to it while measuring: read it only after Join.
    std::vector<double>& FrameMs() { return m_FrameMs; }

private:
    void Run() {
        Phase seen = Phase::Joining;
        // When each device's next probe is due. With three devices and an interval of 1 s, the
        // first ones fall 0.25, 0.5 and 0.75 s after the measure starts.
        std::vector<double> nextProbe(m_Devices.size());
        int leavingFrames = 0;
        while (true) {
            const auto round = Clock::now();
            const auto phase = static_cast<Phase>(m_Phase.load());
            // Every device changes over before any is stepped. As a room's devices share a thread,
            // all of them are counting before one of them can send a probe. A phase that began and
            // ended between two rounds would be skipped, so each has to last longer than a round.
            if (phase != seen) {
                for (std::size_t i = 0; i < m_Devices.size(); ++i) {
                    LoadDevice& d = *m_Devices[i];
                    if (phase == Phase::Measuring) {
                        d.BeginMeasure();
                        d.StartCounting();
                        // Out of step, as players are.
                        nextProbe[i] = NowSeconds() + m_ProbeEvery * static_cast<double>(i + 1) /
                                                          static_cast<double>(m_Devices.size() + 1);
                    }
                    if (phase == Phase::Draining) d.EndMeasure();
                    if (phase == Phase::Leaving) d.Leave();
                }
                if (phase == Phase::Draining) {
                    std::uint64_t sent = 0;
                    for (LoadDevice* d : m_Devices) sent += d->Figures().probesSent;
                    m_ProbesSent = sent;
                    // Set after the sum is stored, so whoever sees Ended() true also reads the
                    // final ProbesSent().
                    m_Ended = true;
                }
                seen = phase;
            }
            if (phase == Phase::Done) break;
            // The devices are stepped on after Leave so that the leaving can go out before the
            // connection is closed. At 30 fps, 20 rounds take about 0.67 s, within the 1.5 s
            // RunGameLoad allows. The equality makes this happen once.
            if (phase == Phase::Leaving && ++leavingFrames == 20)
                for (LoadDevice* d : m_Devices) d->Disconnect();
            int playing = 0;
            for (std::size_t i = 0; i < m_Devices.size(); ++i) {
                LoadDevice& d = *m_Devices[i];
                const double ms = d.Step();
                if (phase == Phase::Measuring) {
                    m_FrameMs.push_back(ms);
                    d.CountFrame();
                }
                const bool inGame = d.Playing();
                if (inGame) ++playing;
                if (phase == Phase::Measuring && inGame && m_ProbeEvery > 0 && NowSeconds() >= nextProbe[i]) {
                    d.SendProbe();
                    // Advances from the due time, not from now, so the rate does not drift. A
                    // device that was out of the game for a while sends its overdue probes one a
                    // round.
                    nextProbe[i] += m_ProbeEvery;
                }
            }
            m_Playing = playing;
            if (phase == Phase::Draining) {
                std::uint64_t received = 0;
                for (LoadDevice* d : m_Devices) received += d->Figures().probesReceived;
                m_ProbesReceived = received;
            }
            // Counted from the start of the round: at 30 fps a round of 20 ms sleeps about 13 ms,
            // and one of 40 ms not at all. Lost time is not made up, so an overloaded thread shows
            // as a lower fps_per_device.
            std::this_thread::sleep_until(round + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_Frame)));
        }
    }

    std::vector<LoadDevice*> m_Devices;
    double m_Frame, m_ProbeEvery;
    const std::atomic<int>& m_Phase;
    std::atomic<int> m_Playing{0};
    std::atomic<bool> m_Ended{false};
    std::atomic<std::uint64_t> m_ProbesSent{0}, m_ProbesReceived{0};
    std::vector<double> m_FrameMs;
    std::thread m_Thread;
};

// Sorts the caller's vector in place. For 150 values and p = 0.99 the index is 148, the second
// largest; the minimum keeps p = 1 inside the range.
double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(static_cast<double>(values.size()) * p))];
}

// Waits on the main thread while the workers play, until `done` or the time is up.
template <typename Done> bool WaitFor(double seconds, Done&& done) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

} // namespace

int RunGameLoad(const GameLoadOptions& o) {
    std::string backendHost;
    std::uint16_t backendPort = 0;
    if (!o.backend.empty()) {
        if (!net::ParseHostPort(o.backend, backendHost, backendPort)) {
            fmt::print(stderr, "not HOST:PORT: {}\n", o.backend);
            return 2;
        }
    } else {
        std::uint16_t port = 0;
        // main has already parsed every entry, so the result is not checked here. An entry on port
        // 27015 gives backend port 27016.
        net::ParseHostPort(o.servers.front(), backendHost, port);
        backendPort = static_cast<std::uint16_t>(port + 1);
    }
    const int total = o.rooms * o.players;
    // Both memory readings come before any device exists, as the base for the per-room and
    // per-device figures.
    const long serverRssBefore = o.serverPid > 0 ? ResidentKb(o.serverPid) : -1;
    const long ownRssBefore = ResidentKb(static_cast<int>(::getpid()));

    std::vector<std::unique_ptr<LoadDevice>> devices;
    for (int r = o.firstRoom; r < o.firstRoom + o.rooms; ++r)
        for (int p = 0; p < o.players; ++p) {
            // Goes by the room's global number, so load processes with different first rooms agree
            // on the entry: with three entries, room 8 goes to entry 2.
            const std::string& entry = o.servers[static_cast<std::size_t>(r) % o.servers.size()];
            devices.push_back(std::make_unique<LoadDevice>(r, p, entry, backendHost, backendPort,
                                                           static_cast<std::uint32_t>(1000 * r + p + 1)));
        }

    // Whole rooms to a thread, so a room's devices run in step with each other.
    const int threads = std::clamp(o.threads, 1, o.rooms);
    std::atomic<int> phase{static_cast<int>(Phase::Joining)};
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < threads; ++t) {
        std::vector<LoadDevice*> share;
        // Here r counts from 0 within this run, without firstRoom, because it indexes `devices`.
        // Eight rooms on three threads are shared out as 0, 3, 6 then 1, 4, 7 then 2, 5.
        for (int r = t; r < o.rooms; r += threads)
            for (int p = 0; p < o.players; ++p) share.push_back(devices[static_cast<std::size_t>(r * o.players + p)].get());
        workers.push_back(std::make_unique<Worker>(std::move(share), o.fps, o.probeRate, phase));
    }
    const auto playing = [&] {
        int n = 0;
        for (auto& w : workers) n += w->Playing();
        return n;
    };
    const auto joinStart = Clock::now();
    for (auto& w : workers) w->Start();
    // A timeout does not stop the run: the load is measured with whoever got in, but allIn makes
    // the exit code 1.
    const bool allIn = WaitFor(o.joinSeconds, [&] { return playing() == total; });
    const int joined = playing();
    const double joinedIn = std::chrono::duration<double>(Clock::now() - joinStart).count();
    if (!allIn) fmt::print(stderr, "only {} of {} devices got onto the island in {:.0f} s\n", joined, total, o.joinSeconds);
    WaitFor(1.0, [] { return false; }); // the last copies and their first streams arrive

    const double serverCpuStart = o.serverPid > 0 ? ProcessCpuSeconds(o.serverPid) : -1.0;
    const double ownCpuStart = ProcessCpuSeconds(static_cast<int>(::getpid()));
    const auto measureStart = Clock::now();
    phase = static_cast<int>(Phase::Measuring);
    WaitFor(o.seconds, [] { return false; });
    phase = static_cast<int>(Phase::Draining);
    const double measured = std::chrono::duration<double>(Clock::now() - measureStart).count();
    const double serverCpu = serverCpuStart >= 0 ? ProcessCpuSeconds(o.serverPid) - serverCpuStart : -1.0;
    const double ownCpu = ProcessCpuSeconds(static_cast<int>(::getpid())) - ownCpuStart;
    // Read while the devices are still in their rooms; after Leaving it would no longer show what
    // the rooms cost.
    const long serverRssDuring = o.serverPid > 0 ? ResidentKb(o.serverPid) : -1;
    const long ownRssDuring = ResidentKb(static_cast<int>(::getpid()));

    // Probes still on their way get a moment; then everybody leaves.
    const auto allEnded = [&] {
        return std::all_of(workers.begin(), workers.end(), [](auto& w) { return w->Ended(); });
    };
    // Has to come before the next wait: until a worker has ended its measure it reports 0 probes
    // sent, and 0 received would already satisfy the condition.
    WaitFor(5.0, allEnded);
    WaitFor(5.0, [&] {
        std::uint64_t sent = 0, received = 0;
        for (auto& w : workers) {
            sent += w->ProbesSent();
            received += w->ProbesReceived();
        }
        return received >= sent * static_cast<std::uint64_t>(o.players - 1);
    });
    phase = static_cast<int>(Phase::Leaving);
    WaitFor(1.5, [] { return false; });
    phase = static_cast<int>(Phase::Done);
    for (auto& w : workers) w->Join();

    DeviceFigures sum;
    int through = 0;
    for (auto& d : devices) {
        const DeviceFigures f = d->Figures();
        sum.frames += f.frames;
        sum.rpcs += f.rpcs;
        sum.streams += f.streams;
        sum.probesSent += f.probesSent;
        sum.probesReceived += f.probesReceived;
        sum.errors += f.errors;
        if (f.playedThrough) ++through;
        else fmt::print(stderr, "{} was not playing at the end: {}\n", d->Name(), d->Why());
        if (f.errors > 0) fmt::print(stderr, "{}: {} errors, the first: {}\n", d->Name(), f.errors, d->FirstError());
    }
    // Each probe is owed to every other player of its room: 240 probes in rooms of 8 make 1680
    // deliveries. Should more arrive than that, lost stays 0 and does not wrap around.
    const std::uint64_t want = sum.probesSent * static_cast<std::uint64_t>(o.players - 1);
    const std::uint64_t lost = want > sum.probesReceived ? want - sum.probesReceived : 0;
    std::vector<double> frameMs;
    for (auto& w : workers) frameMs.insert(frameMs.end(), w->FrameMs().begin(), w->FrameMs().end());
    const double p50 = Percentile(frameMs, 0.50), p99 = Percentile(frameMs, 0.99);
    // A device that was not playing at the end counts as one more error, on top of any it logged.
    const std::uint64_t errors = sum.errors + static_cast<std::uint64_t>(total - through);

    fmt::print("game: joined={}/{} in {:.1f} s, measured {:.1f} s on {} thread{}: fps_per_device={:.1f} p50_frame_ms={:.2f} "
               "probes_sent={} probes_rx={} devices_cores={:.2f}\n",
               joined, total, joinedIn, measured, threads, threads == 1 ? "" : "s",
               static_cast<double>(sum.frames) / total / measured, p50, sum.probesSent, sum.probesReceived,
               ownCpu / measured);
    // Half a core used for 64 players gives players_per_core=128.
    if (serverCpu >= 0.0)
        fmt::print("server: cores={:.3f} ({:.1f}% of one core) players_per_core={:.0f}\n", serverCpu / measured,
                   100.0 * serverCpu / measured, serverCpu > 0 ? total / (serverCpu / measured) : 0.0);
    if (serverRssBefore >= 0 && serverRssDuring >= 0)
        fmt::print("memory: server_rss_kb before={} with_rooms={} per_room_kb={:.1f} devices_rss_kb before={} "
                   "with_rooms={} per_device_kb={:.0f}\n",
                   serverRssBefore, serverRssDuring, static_cast<double>(serverRssDuring - serverRssBefore) / o.rooms,
                   ownRssBefore, ownRssDuring, static_cast<double>(ownRssDuring - ownRssBefore) / total);
    else
        fmt::print("memory: devices_rss_kb before={} with_rooms={} per_device_kb={:.0f}\n", ownRssBefore, ownRssDuring,
                   static_cast<double>(ownRssDuring - ownRssBefore) / total);
    // The workers have been joined, so nothing steps the devices any more. Destroying them here
    // puts their teardown ahead of the summary, which has to be the last line.
    devices.clear();
    fmt::print("loadtest: mode=game rooms={} players={} frames={} rpcs={} streams={} errors={} lost_reliable={} "
               "p99_frame_ms={:.2f}\n",
               o.rooms, total, sum.frames, sum.rpcs, sum.streams, errors, lost, p99);
    std::fflush(stdout);
    // allIn is tested on its own because a device that arrived late, during the measure, may be
    // playing at the end without any error.
    return errors == 0 && lost == 0 && allIn ? 0 : 1;
}

} // namespace ew::loadtest
