// The room service over UDP: emberwild-server --bind ADDRESS --port PORT
#include "engine/base/Log.h"
#include "game/core/RemoteProcedures.h"
#include "game/rooms/MultiplayerConnector.h"
#include "net/server/RoomServer.h"
#include "net/transport/Enet.h"
#include "services/backend/BackendServer.h"

#include <CLI/CLI.hpp>

#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident memory of this process in kB: now and at its peak. Read from the kernel's own view of the
// process, since getrusage's peak carries over what the parent held when it forked us.
struct Resident {
    long nowKb = 0, peakKb = 0;
};

Resident ResidentMemory() {
    Resident r;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) r.nowKb = std::atol(line.c_str() + 6);
        else if (line.rfind("VmHWM:", 0) == 0) r.peakKb = std::atol(line.c_str() + 6);
    }
    return r;
}

// The game backend's settings, given on the command line.
struct BackendOptions {
    bool disabled = false;
    int port = -1; // -1: next to the room port
    std::string store = "emberwild-backend.db";
    std::string ticketKeyFile;
    std::vector<std::string> titleData; // KEY=VALUE
};

void AddBackendOptions(CLI::App& app, BackendOptions& o) {
    app.add_flag("--no-backend", o.disabled, "Run the room service without the game backend");
    app.add_option("--backend-port", o.port,
                   "TCP port of the game backend's HTTP interface (default: the room port + 1; 0 picks a free one)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--backend-db", o.store, "The game backend's store, one SQLite file")->capture_default_str();
    app.add_option("--ticket-key-file", o.ticketKeyFile,
                   "File holding the login ticket key (64 hex digits); without it $EMBERWILD_TICKET_KEY; without "
                   "either a random key for this run");
    app.add_option("--title-data", o.titleData, "Publish title data KEY=VALUE (repeatable), e.g. version=2");
}

// Starts the backend beside the room service on `roomPort`; nullptr (logged) when it cannot.
std::unique_ptr<ew::services::BackendServer> StartBackend(ew::Log& log, ew::Log& backendLog, const BackendOptions& o,
                                                          const std::string& bind, std::uint16_t roomPort,
                                                          std::optional<ew::services::TicketKey> key) {
    ew::services::BackendServerOptions options;
    options.address = bind;
    const int nextToRoom = roomPort == 0 || roomPort == 65535 ? 0 : roomPort + 1;
    options.port = static_cast<std::uint16_t>(o.port >= 0 ? o.port : nextToRoom);
    options.storePath = o.store;
    for (const std::string& entry : o.titleData) {
        const auto eq = entry.find('=');
        if (eq == 0 || eq == std::string::npos) {
            log.Error("Cannot start: --title-data wants KEY=VALUE, not \"{}\"", entry);
            return nullptr;
        }
        options.titleData.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
    std::string error;
    auto backend = ew::services::BackendServer::Start(backendLog, std::move(options),
                                                      key ? *key : ew::services::TicketKey::Random(), error);
    if (!backend) log.Error("Cannot start the game backend: {}", error);
    return backend;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Emberwild room service: lobbies, rooms and relayed room traffic over UDP"};
    std::string bind = "0.0.0.0";
    int port = 27015;
    double statsInterval = 10.0;
    std::size_t maxPeers = 1024;
    std::uint32_t timeoutMs = 10000;
    int tickMs = 5;
    std::size_t maxEventsPerTick = ew::net::EnetSettings{}.maxEventsPerPoll;
    app.add_option("--bind", bind, "Address to listen on")->capture_default_str();
    app.add_option("--port", port, "UDP port to listen on (0 picks a free one)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--stats-interval", statsInterval, "Seconds between stats lines")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--max-peers", maxPeers, "Most simultaneous connections")
        ->check(CLI::Range(1, 4095))
        ->capture_default_str();
    app.add_option("--timeout-ms", timeoutMs, "Silence after which a client counts as gone")
        ->check(CLI::Range(1000, 120000))
        ->capture_default_str();
    app.add_option("--tick-ms", tickMs,
                   "0: answer each packet as it comes (lowest latency); N: gather N ms of traffic and send it "
                   "together (fewer datagrams, more players per core)")
        ->check(CLI::Range(0, 100))
        ->capture_default_str();
    app.add_option("--max-events-per-tick", maxEventsPerTick,
                   "Most received events one tick handles; the rest wait in the network queues for the next tick")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    BackendOptions backendOptions;
    AddBackendOptions(app, backendOptions);
    CLI11_PARSE(app, argc, argv);

    ew::Log log("server");

    // Signals arrive on a descriptor the loop reads, so no handler touches shared state.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd < 0) {
        log.Error("Cannot watch for signals");
        return 1;
    }

    ew::net::EnetSettings settings;
    settings.maxPeers = maxPeers;
    settings.timeoutMs = timeoutMs;
    settings.maxEventsPerPoll = maxEventsPerTick;
    settings.sendAtFlush = tickMs > 0; // a tick's sends leave together at its end
    ew::net::EnetServerTransport transport(settings);
    std::string error;
    if (!transport.Listen(bind, static_cast<std::uint16_t>(port), error)) {
        log.Error("Cannot start: {}", error);
        return 1;
    }

    ew::net::LocalRoomRegistry registry;
    ew::net::RoomServer server(log, transport, registry);
    server.SetProcedures(ew::game::MultiplayerConnector::kAppVersion, ew::game::RemoteProcedureTable());
    log.Info("Listening on {}:{} (protocol {}, tick {} ms, receive buffer {} kB)", bind, transport.Port(),
             ew::net::kProtocolVersion, tickMs, transport.ReceiveBufferBytes() / 1024);

    const char* keyVariable = std::getenv(ew::services::TicketKey::kEnvironmentVariable);
    auto ticketKey = ew::services::ReadTicketKeySetting(backendOptions.ticketKeyFile, keyVariable, error);
    if (!ticketKey) {
        log.Error("Cannot start: {}", error);
        return 1;
    }
    if (ticketKey->key) {
        server.SetTicketCheck(ew::services::TicketCheckFor(ew::services::TicketSigner(*ticketKey->key)));
        log.Info("Greetings must carry a login ticket that proves their user id");
    } else {
        log.Info("User ids are taken as claimed: no ticket key is set");
    }
    ew::Log backendLog("backend"); // written from the backend's HTTP threads only
    std::unique_ptr<ew::services::BackendServer> backend;
    if (!backendOptions.disabled) {
        backend = StartBackend(log, backendLog, backendOptions, bind, static_cast<std::uint16_t>(port), ticketKey->key);
        if (!backend) return 1;
        log.Info("Game backend on http://{}:{} (store \"{}\", ticket key {})", bind, backend->Port(),
                 backendOptions.store, ticketKey->key ? "from " + ticketKey->source : "random for this run");
    }

    const auto start = std::chrono::steady_clock::now();
    double nextStats = statsInterval;
    ew::net::ServerStats last{};
    double lastAt = 0.0, lastCpu = CpuSeconds();
    std::uint64_t lastDatagrams = 0;
    double lastBehindAt = -1e9;
    for (;;) {
        signalfd_siginfo info{};
        if (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            log.Info("Stopping on signal {}", info.ssi_signo);
            break;
        }
        // One tick: take in what arrived (at most maxEventsPerPoll events), update once, send.
        // A tick whose poll stopped at that bound starts the next one at once instead of sleeping.
        const auto tickEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(tickMs);
        const bool behind = transport.Wait(server, tickMs > 0 ? 0 : 5) >= settings.maxEventsPerPoll;
        const double now = Seconds(start);
        server.Update(now);
        // Shed from a tick that could not take in everything until a second has passed without one.
        if (behind) lastBehindAt = now;
        server.SetShedding(now - lastBehindAt < 1.0);
        transport.Flush();
        if (now >= nextStats) {
            const ew::net::ServerStats s = server.Stats();
            const double span = now - lastAt;
            const double cpu = CpuSeconds();
            const Resident memory = ResidentMemory();
            log.Info("stats: connections={} rooms={} players={} in/s={:.0f} out/s={:.0f} dropped={} cpu={:.1f}% "
                     "rss_kb={} rss_now_kb={} slow_readers={} full_ticks={} datagrams_out/s={:.0f} shed={}",
                     s.connections, s.rooms, s.players, (s.messagesIn - last.messagesIn) / span,
                     (s.messagesOut - last.messagesOut) / span, s.dropped, 100.0 * (cpu - lastCpu) / span,
                     memory.peakKb, memory.nowKb, s.slowReaders, transport.FullPolls(),
                     static_cast<double>(transport.DatagramsSent() - lastDatagrams) / span, s.shed);
            lastDatagrams = transport.DatagramsSent();
            last = s;
            lastAt = now;
            lastCpu = cpu;
            nextStats = now + statsInterval;
        }
        if (tickMs > 0 && !behind) std::this_thread::sleep_until(tickEnd);
    }
    close(signalFd);
    return 0;
}
