// The room service over UDP: emberwild-server --bind ADDRESS --port PORT
#include "engine/base/Log.h"
#include "game/core/RemoteProcedures.h"
#include "game/rooms/MultiplayerConnector.h"
#include "net/server/RedisRoomRegistry.h"
#include "net/server/RoomServer.h"
#include "net/server/RoomWorker.h"
#include "net/transport/Enet.h"
#include "services/backend/BackendServer.h"

#include <CLI/CLI.hpp>

#include <sched.h>
#include <sys/resource.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

// Runs on the steady clock, so a change of the wall clock moves neither the stats schedule in main
// nor the spans its rates are divided by.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Sums user and system time over all threads of the process, so a delta can exceed the wall time
// that passed. Whole seconds and microseconds are added apart: 2 s and 500000 us give 2.5.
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

// Both fields stay 0 when the file can't be opened or a line is absent, so a 0 in the stats means
// "not known" rather than an empty process.
Resident ResidentMemory() {
    Resident r;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind with position 0 only tests the start of the line. The label is 6 characters long,
        // and atol then skips the padding and stops at the unit, so "VmRSS:     5120 kB" gives
        // 5120.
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

// The options are bound by reference: parsing writes straight into `o`, so it has to outlive the
// parse, and its fields mean nothing before that.
void AddBackendOptions(CLI::App& app, BackendOptions& o) {
    app.add_flag("--no-backend", o.disabled, "Run the room service without the game backend");
    // The range check keeps a user from entering -1, so a negative port can only mean that the
    // option was not given.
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
    // There is no port after 65535, and a room port of 0 isn't known in advance, so both fall back
    // to 0, a free port. Otherwise 27015 gives 27016.
    const int nextToRoom = roomPort == 0 || roomPort == 65535 ? 0 : roomPort + 1;
    options.port = static_cast<std::uint16_t>(o.port >= 0 ? o.port : nextToRoom);
    options.storePath = o.store;
    // Splits at the first '=', so the value may hold more of them: "a=b=c" publishes "b=c" under
    // "a". "version=" is accepted with an empty value, while "=2" and "version" end the start.
    for (const std::string& entry : o.titleData) {
        const auto eq = entry.find('=');
        if (eq == 0 || eq == std::string::npos) {
            log.Error("Cannot start: --title-data wants KEY=VALUE, not \"{}\"", entry);
            return nullptr;
        }
        options.titleData.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
    std::string error;
    // Without a configured key the backend gets a random one. Main sets no ticket check on the
    // workers in that case, so nothing has to match it.
    auto backend = ew::services::BackendServer::Start(backendLog, std::move(options),
                                                      key ? *key : ew::services::TicketKey::Random(), error);
    if (!backend) log.Error("Cannot start the game backend: {}", error);
    return backend;
}

// The cores this process may run on.
std::size_t UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// The nodes' settings, given on the command line.
struct NodeOptions {
    std::size_t workers = 0; // 0: the usable cores
    int workerPorts = 0;     // 0: free ports
    std::string publicHost;
    std::string registry;
    std::string joinKeyFile;
    int nodeTtlMs = 3000;
};

// As with the backend's options, parsing writes into `o` by reference. --workers can't be given as
// 0, so a 0 after parsing means the option was left out and main asks UsableCores.
void AddNodeOptions(CLI::App& app, NodeOptions& o) {
    app.add_option("--workers", o.workers,
                   "Room hosts, each with its own port and thread; the first one takes the lobby (default: the cores "
                   "this process may use)")
        ->check(CLI::Range(1, 256));
    app.add_option("--worker-ports", o.workerPorts,
                   "UDP port of the second worker, the next ones counting up (default: free ports)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--public-host", o.publicHost,
                   "Host name or address other nodes send players to (default: the bind address)");
    app.add_option("--registry", o.registry,
                   "Keep the lobby in Redis at redis://HOST:PORT, shared with other nodes (default: in this process)");
    app.add_option("--join-key-file", o.joinKeyFile,
                   "File holding the join token key (64 hex digits), the same on every node; without it "
                   "$EMBERWILD_JOIN_KEY; without either a random key for this run (only with one node)");
    app.add_option("--node-ttl-ms", o.nodeTtlMs,
                   "With --registry: how long this node's rooms stay listed after its last heartbeat")
        ->check(CLI::Range(1000, 60000))
        ->capture_default_str();
}

// These binds mean "every interface" and name no host a player could be sent to. Any other text is
// taken by main as a usable public host when --public-host is missing.
bool Wildcard(const std::string& bind) { return bind.empty() || bind == "0.0.0.0" || bind == "*"; }

// Two 32-bit draws, each padded to 8 digits, so the id is always 16 hex digits long. It is drawn
// anew on each run, so a restarted process appears under a different id.
std::string RandomNodeId() {
    std::random_device random;
    return fmt::format("{:08x}{:08x}", random(), random());
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Emberwild room service: lobbies, rooms and relayed room traffic over UDP"};
    std::string bind = "0.0.0.0";
    int port = 27015;
    double statsInterval = 10.0;
    std::size_t maxPeers = 1024;
    std::uint32_t timeoutMs = 10000;
    int tickMs = 20;
    // Takes the default from the network settings themselves, so the help text and an unset option
    // both follow that value.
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
    NodeOptions nodeOptions;
    AddNodeOptions(app, nodeOptions);
    // Returns from main by itself on --help or a bad option, so nothing below has been opened or
    // started by then.
    CLI11_PARSE(app, argc, argv);

    ew::Log log("server");

    // Signals arrive on a descriptor the loop reads, so no handler touches shared state.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before any thread is created, since new threads inherit this mask. A thread with
    // these signals unblocked could be picked for delivery, and the default action would end the
    // process without the orderly stop below.
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd < 0) {
        log.Error("Cannot watch for signals");
        return 1;
    }

    ew::net::WorkerSettings workerSettings;
    workerSettings.enet.maxPeers = maxPeers;
    workerSettings.enet.timeoutMs = timeoutMs;
    workerSettings.enet.maxEventsPerPoll = maxEventsPerTick;
    // With --tick-ms 0 this is off, and packets are answered as they come instead of being
    // gathered.
    workerSettings.enet.sendAtFlush = tickMs > 0; // a tick's sends leave together at its end
    workerSettings.tickMs = tickMs;
    const std::size_t workerCount = nodeOptions.workers > 0 ? nodeOptions.workers : UsableCores();

    // The join key signs the tokens one host gives a client for another: every node must share it.
    std::string error;
    std::optional<ew::net::JoinKey> joinKey;
    std::string joinKeySource = "random for this run";
    // The first source present wins: the file, then the environment variable, then a random key. A
    // source that is present but unreadable does not fall through to the next one; it leaves
    // joinKey empty and ends the start below. A variable set to an empty text still counts as
    // present.
    if (!nodeOptions.joinKeyFile.empty()) {
        joinKey = ew::net::JoinKey::FromFile(nodeOptions.joinKeyFile, error, "join key");
        joinKeySource = "from " + nodeOptions.joinKeyFile;
    } else if (const char* text = std::getenv(ew::net::kJoinKeyVariable)) {
        joinKey = ew::net::JoinKey::FromHex(text, error, "join key");
        joinKeySource = fmt::format("from ${}", ew::net::kJoinKeyVariable);
    } else if (!nodeOptions.registry.empty()) {
        log.Error("Cannot start: --registry needs a join key shared by every node: --join-key-file or ${}",
                  ew::net::kJoinKeyVariable);
        return 1;
    } else {
        joinKey = ew::net::JoinKey::Random();
    }
    if (!joinKey) {
        log.Error("Cannot start: {}", error);
        return 1;
    }
    // Declared before the workers, whose servers are handed a pointer to it, so it is destroyed
    // after them.
    const ew::net::JoinTokenSigner joinTokens(*joinKey, 10.0);

    std::string publicHost = nodeOptions.publicHost;
    // A concrete bind address doubles as the public one. With a wildcard bind and no registry the
    // name stays empty, which is accepted because no other node has to send players here.
    if (publicHost.empty() && !Wildcard(bind)) publicHost = bind;
    if (publicHost.empty() && !nodeOptions.registry.empty()) {
        log.Error("Cannot start: with --registry and --bind {} other nodes need --public-host to send players here",
                  bind);
        return 1;
    }

    ew::Log registryLog("registry"); // written under the registry's own lock
    std::unique_ptr<ew::net::RoomRegistry> registry;
    // Does not own anything: `registry` does. It reaches the calls made on the Redis type itself
    // (Start, Stop, Reachable), and stays null with the local registry, which is what the later
    // `if (redis)` tests rely on.
    ew::net::RedisRoomRegistry* redis = nullptr;
    const std::string nodeId = RandomNodeId();
    if (nodeOptions.registry.empty()) {
        registry = std::make_unique<ew::net::LocalRoomRegistry>();
    } else {
        ew::net::RedisSettings redisSettings;
        if (!ew::net::ParseRedisUrl(nodeOptions.registry, redisSettings, error)) {
            log.Error("Cannot start: --registry {}", error);
            return 1;
        }
        redisSettings.nodeId = nodeId;
        redisSettings.nodeTtlMs = nodeOptions.nodeTtlMs;
        auto shared = std::make_unique<ew::net::RedisRoomRegistry>(registryLog, redisSettings);
        redis = shared.get();
        registry = std::move(shared);
    }

    std::vector<std::unique_ptr<ew::net::RoomWorker>> workers;
    std::vector<ew::net::HostAddress> hosts;
    // Binds every worker's port before any worker is started, so a port in use ends the program
    // while nobody is being served yet.
    for (std::size_t i = 0; i < workerCount; ++i) {
        const std::string name = i == 0 ? "server" : fmt::format("server-{}", i);
        workers.push_back(std::make_unique<ew::net::RoomWorker>(name, i, *registry, workerSettings));
        int wanted = port;
        // Worker 0 keeps the room port and the others count up from --worker-ports: with 28000,
        // worker 1 gets 28000 and worker 2 gets 28001. Without the option each asks for 0, a free
        // port.
        if (i > 0) wanted = nodeOptions.workerPorts > 0 ? nodeOptions.workerPorts + static_cast<int>(i) - 1 : 0;
        // The option's own range covers only the first of these ports. From 65535, worker 2 would
        // want 65536, which the cast to 16 bits below would turn into 0.
        if (wanted > 65535) {
            log.Error("Cannot start: worker {} would listen past port 65535", i);
            return 1;
        }
        if (!workers.back()->Listen(bind, static_cast<std::uint16_t>(wanted), error)) {
            log.Error("Cannot start: {}", error);
            return 1;
        }
        // Asks the worker for its port instead of using `wanted`, which may be 0. The id joins
        // node and index, so workers of one node stay distinct.
        hosts.push_back(ew::net::HostAddress{fmt::format("{}/{}", nodeId, i), publicHost, workers.back()->Port()});
    }
    ew::net::RoomPlacement placement(hosts);
    // A second pass, because the placement needs the complete host list, and that is only known
    // once each worker is listening. All of this setup happens before the workers are started.
    for (auto& worker : workers) {
        ew::net::RoomServer& server = worker->Server();
        server.SetProcedures(ew::game::MultiplayerConnector::kAppVersion, ew::game::RemoteProcedureTable());
        // Worker 0 is the one marked as lobby host. The index passed to each worker at
        // construction is also its position in `hosts`.
        server.SetHost(hosts[worker->Index()], worker->Index() == 0);
        server.SetJoinTokens(&joinTokens);
        if (workerCount > 1) server.SetPlacement(&placement);
    }
    log.Info("Listening on {}:{} (protocol {}, tick {} ms, receive buffer {} kB)", bind, workers.front()->Port(),
             ew::net::kProtocolVersion, tickMs, workers.front()->ReceiveBufferBytes() / 1024);
    if (workerCount > 1) {
        std::string ports;
        // Skips worker 0, whose port is named separately, and puts a comma before each port but
        // the first: "28000,28001".
        for (std::size_t i = 1; i < workers.size(); ++i) ports += fmt::format("{}{}", i > 1 ? "," : "", workers[i]->Port());
        log.Info("{} workers: the lobby on port {}, rooms also on ports {} (join key {})", workerCount,
                 workers.front()->Port(), ports, joinKeySource);
    }
    if (redis) log.Info("Lobby registry in Redis at {} as node {} (public host {})", nodeOptions.registry, nodeId, publicHost);

    const char* keyVariable = std::getenv(ew::services::kTicketKeyVariable);
    // Two levels of "empty" matter here: no result at all means the setting could not be read and
    // ends the start, while a result without a key means none was configured, which is allowed.
    auto ticketKey = ew::services::ReadTicketKeySetting(backendOptions.ticketKeyFile, keyVariable, error);
    if (!ticketKey) {
        log.Error("Cannot start: {}", error);
        return 1;
    }
    if (ticketKey->key) {
        // The workers check tickets with the same key that is passed to StartBackend below, so
        // both sides agree on it. If they differed, the backend's tickets would not prove anything
        // here.
        for (auto& worker : workers)
            worker->Server().SetTicketCheck(ew::services::TicketCheckFor(ew::services::TicketSigner(*ticketKey->key)));
        log.Info("Greetings must carry a login ticket that proves their user id");
    } else {
        log.Info("User ids are taken as claimed: no ticket key is set");
    }
    ew::Log backendLog("backend"); // written from the backend's HTTP threads only
    std::unique_ptr<ew::services::BackendServer> backend;
    if (!backendOptions.disabled) {
        // Passes the requested room port, not the bound one, so --port 0 leads to a free backend
        // port as well. A failure here still comes before any worker is started.
        backend = StartBackend(log, backendLog, backendOptions, bind, static_cast<std::uint16_t>(port), ticketKey->key);
        if (!backend) return 1;
        log.Info("Game backend on http://{}:{} (store \"{}\", ticket key {})", bind, backend->Port(),
                 backendOptions.store, ticketKey->key ? "from " + ticketKey->source : "random for this run");
    }

    const auto start = std::chrono::steady_clock::now();
    // The registry runs before the first worker that uses it. The workers get the same start
    // instant as the stats loop, and a placement only when there is more than one of them to
    // choose from.
    if (redis) redis->Start();
    for (auto& worker : workers) worker->Start(start, workerCount > 1 ? &placement : nullptr);

    double nextStats = statsInterval;
    ew::net::ServerStats last{};
    // Starts from the CPU time already spent, so the first stats line does not count the setup
    // above.
    double lastAt = 0.0, lastCpu = CpuSeconds();
    std::uint64_t lastDatagrams = 0;
    std::uint64_t lastDatagramsIn = 0;
    for (;;) {
        signalfd_siginfo info{};
        pollfd watch{signalFd, POLLIN, 0};
        // Wakes for a signal at once, else for the next stats line.
        const double untilStats = std::max(0.0, nextStats - Seconds(start));
        // The wait is capped at about a second, which also keeps the cast in range for a very
        // large interval. The added millisecond makes up for the cast cutting off fractions: with
        // 0.4 ms left the timeout is 1, not a 0 that would spin. Most wake-ups only find that the
        // stats aren't due yet.
        if (poll(&watch, 1, static_cast<int>(std::min(untilStats, 1.0) * 1000.0) + 1) > 0 &&
            read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            log.Info("Stopping on signal {}", info.ssi_signo);
            break;
        }
        const double now = Seconds(start);
        if (now < nextStats) continue;
        ew::net::ServerStats s{};
        std::uint64_t fullTicks = 0, datagrams = 0, datagramsIn = 0;
        std::string perWorker;
        for (auto& worker : workers) {
            const ew::net::ServerStats w = worker->Snapshot();
            // Players per worker in index order, such as "12/7/9", so an uneven spread shows up
            // beside the total.
            perWorker += fmt::format("{}{}", perWorker.empty() ? "" : "/", w.players);
            s.connections += w.connections;
            s.rooms += w.rooms;
            s.players += w.players;
            s.messagesIn += w.messagesIn;
            s.messagesOut += w.messagesOut;
            s.dropped += w.dropped;
            s.slowReaders += w.slowReaders;
            s.redirects += w.redirects;
            s.shed += w.shed;
            datagrams += worker->DatagramsSent();
            datagramsIn += worker->DatagramsReceived();
            fullTicks += worker->FullPolls();
        }
        const double span = now - lastAt;
        const double cpu = CpuSeconds();
        const Resident memory = ResidentMemory();
        // Values marked /s are the growth since the previous line divided by the measured span:
        // 5000 to 8000 messages in 10 s is 300. The others are printed as summed. CPU is relative
        // to one core, so 15 CPU seconds in 10 s read as 150%.
        log.Info("stats: connections={} rooms={} players={} in/s={:.0f} out/s={:.0f} dropped={} cpu={:.1f}% "
                 "rss_kb={} rss_now_kb={} slow_readers={} full_ticks={} workers={} redirects={} worker_players={}{} "
                 "datagrams_out/s={:.0f} shed={} datagrams_in/s={:.0f}",
                 s.connections, s.rooms, s.players, (s.messagesIn - last.messagesIn) / span,
                 (s.messagesOut - last.messagesOut) / span, s.dropped, 100.0 * (cpu - lastCpu) / span, memory.peakKb,
                 memory.nowKb, s.slowReaders, fullTicks, workerCount, s.redirects, perWorker,
                 redis ? fmt::format(" registry={}", redis->Reachable() ? "up" : "down") : std::string(),
                 static_cast<double>(datagrams - lastDatagrams) / span, s.shed,
                 static_cast<double>(datagramsIn - lastDatagramsIn) / span);
        lastDatagrams = datagrams;
        lastDatagramsIn = datagramsIn;
        last = s;
        lastAt = now;
        lastCpu = cpu;
        // Counts from now rather than from the missed deadline, so after a long stall one line
        // follows, not a burst of overdue ones with tiny spans.
        nextStats = now + statsInterval;
    }
    // All workers are stopped before the first one is destroyed, so none is still running while
    // its neighbours are torn down. The backend stays up until main returns.
    for (auto& worker : workers) worker->Stop();
    workers.clear(); // rooms give their names back while the registry still stands
    if (redis) redis->Stop();
    close(signalFd);
    return 0;
}
