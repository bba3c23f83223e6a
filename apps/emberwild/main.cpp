// The game's main program. Without arguments it starts the room service inside the process and
// opens the menu in a window, where the player goes through the terms, the login and the server
// list by hand; without a display a bot plays and the device enters its room straight from the
// menu. With --server it plays against a running emberwild-server instead. When --seconds runs out
// the bot leaves the room through the pause screen (on Ctrl-C the device just leaves), and the
// device says what it saw.
#include "apps/emberwild/DataFolder.h"
#include "apps/emberwild/EmbeddedRoomService.h"
#include "apps/emberwild/MenuNoticeWatch.h"
#include "content/bot/BotFighting.h"
#include "content/bot/BotGathering.h"
#include "content/bot/BotLeaving.h"
#include "content/bot/BotMenu.h"
#include "content/bot/BotStorage.h"
#include "content/bot/FightTally.h"
#include "content/bot/GatherTally.h"
#include "content/bot/LifeTally.h"
#include "content/bot/PlayerBot.h"
#include "content/bot/PlayerTally.h"
#include "content/creatures/CreatureTally.h"
#include "content/scenes/GameContent.h"
#include "content/scenes/MenuScene.h"
#include "content/showcase/IslandShowcase.h"
#include "engine/core/Core.h"
#include "game/building/PlacementTally.h"
#include "game/crafting/CraftingTally.h"
#include "game/core/GameStatics.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/SpawnTally.h"
#include "game/persistence/PlayerSave.h"
#include "game/frontend/ChatManager.h"
#include "game/rooms/LobbyManager.h"
#include "game/rooms/MultiplayerConnector.h"
#include "game/world/TimeOfDay.h"
#include "net/client/NetworkService.h"
#include "net/transport/Enet.h"
#include "render/DesktopClient.h"
#include "render/platform/Browser.h"
#include "services/device/DeviceIdentity.h"
#include "services/device/DeviceServices.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

double Seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

void Say(const std::string& line) {
    std::puts(line.c_str());
    std::fflush(stdout);
}

std::filesystem::path DefaultDataDirectory(const std::string& nickname) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base = xdg && *xdg ? std::filesystem::path(xdg)
                                 : home && *home ? std::filesystem::path(home) / ".local" / "share"
                                                 : std::filesystem::temp_directory_path();
    return ew::apps::DeviceDataDirectory(base / "emberwild", nickname);
}

// Whether the device can keep its files in `folder`: it exists (or can be made) and takes a file.
std::optional<std::string> CannotKeepData(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();
    if (!std::filesystem::is_directory(folder, ec)) return "it is not a folder";
    const std::filesystem::path probe = folder / ".emberwild-write-test";
    const bool written = static_cast<bool>(std::ofstream(probe) << "ok");
    std::filesystem::remove(probe, ec);
    if (!written) return "it cannot be written to";
    return std::nullopt;
}

// Why a number given for `option` cannot be used, or nothing.
std::optional<std::string> NotSeconds(const char* option, float value, float min, float max) {
    if (std::isfinite(value) && value >= min && value <= max) return std::nullopt;
    return fmt::format("emberwild: {} takes seconds from {} to {}, not {}", option, min, max, value);
}

// Stops the loop on SIGINT or SIGTERM: the signals are read from a descriptor, so no handler
// touches the program's state.
class StopSignals {
public:
    StopSignals() {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        sigprocmask(SIG_BLOCK, &signals, nullptr);
        m_Fd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    ~StopSignals() {
        if (m_Fd >= 0) close(m_Fd);
    }
    bool Received() {
        signalfd_siginfo info{};
        return m_Fd >= 0 && read(m_Fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
    }

private:
    int m_Fd = -1;
};

std::string StatusLine(ew::App& app, const std::string& room, double fps) {
    auto* network = app.Service<ew::net::NetworkService>();
    const ew::net::RoomState* state = network ? network->CurrentRoom() : nullptr;
    std::string where = "-";
    if (auto* player = ew::game::GameStatics::Of(app).LocalPlayer.Get()) {
        const ew::Vector3 p = player->GetTransform().Position();
        where = fmt::format("({:.1f}, {:.1f}, {:.1f})", p.x, p.y, p.z);
    }
    std::string roomText = state ? state->name : room + " (not in it)";
    if (network && !state && !network->Failure().empty()) roomText = room + " (failed: " + network->Failure() + ")";
    return fmt::format("status: room={} players={} scene={} position={} fps={:.0f}", roomText,
                       state ? state->players.size() : 0, app.Scenes().ActiveSceneName(), where, fps);
}

// Whether the device ever got into its room, and whether it has given the room up: the way in
// failed, or the room is gone (the menu does not try again). Watched at the end of every frame, so
// the windowed loop is covered as well as the headless one. Why is kept by the device's client.
class RoomWatch final : public ew::AppService {
public:
    explicit RoomWatch(ew::App& app) : m_App(app) {}
    void OnFrameEnd() override {
        auto* network = m_App.Service<ew::net::NetworkService>();
        if (!network || !network->InRoom()) return;
        m_Entered = true;
        if (const ew::net::RoomState* state = network->CurrentRoom()) m_Room = state->name;
    }
    bool Entered() const { return m_Entered; }
    // The last room the device was in (empty before the first).
    const std::string& RoomName() const { return m_Room; }
    bool GaveUp() const {
        auto* network = m_App.Service<ew::net::NetworkService>();
        return !network || (!network->InRoom() && !network->Failure().empty());
    }
    std::string Reason() const {
        auto* network = m_App.Service<ew::net::NetworkService>();
        if (!network) return "no room service on this device";
        if (!network->Failure().empty()) return network->Failure();
        if (network->IsConnectedAndReady()) return "the room service has not answered the request to enter it yet";
        return fmt::format("the room service has not answered yet (connection {})", ew::net::ClientStateName(network->State()));
    }

private:
    ew::App& m_App;
    bool m_Entered = false;
    std::string m_Room;
};

// --hour on the room's creator: the island starts at that hour for everybody (the master streams
// its time of day); the others follow the creator's time and say so.
class StartHour final : public ew::AppService {
public:
    StartHour(ew::App& app, float hour) : m_App(app), m_Hour(hour) {}
    void OnFrameEnd() override {
        if (m_Done) return;
        auto* network = m_App.Service<ew::net::NetworkService>();
        if (!network || !network->InRoom() || m_App.Scenes().ActiveSceneIndex() != ew::game::MultiplayerConnector::kMapScene)
            return;
        m_Done = true;
        if (!network->IsMasterClient()) {
            Say(fmt::format("emberwild: --hour {} is not used: the room's creator sets its time of day", m_Hour));
            return;
        }
        auto* time = ew::game::MonoSingleton<ew::game::TimeOfDay>::Instance(m_App);
        if (!time) {
            Say("emberwild: --hour is not used: the island has no time of day");
            return;
        }
        time->SetNormalizedTime(m_Hour / 24.f);
        Say(fmt::format("emberwild: the island's time of day starts at hour {}", time->CurrentHour()));
    }

private:
    ew::App& m_App;
    float m_Hour;
    bool m_Done = false;
};

// Leaves the room (so the others see the player go at once) and lets the goodbye reach the server.
void LeaveRoom(ew::App& app, float frame) {
    auto* network = app.Service<ew::net::NetworkService>();
    if (!network) return;
    if (network->InRoom()) network->LeaveRoom();
    for (int i = 0; i < 25 && network->InRoom(); ++i) app.Step(frame);
    app.Step(frame);
    network->Disconnect();
    for (int i = 0; i < 5; ++i) app.Step(frame);
}

// Has the bot leave the room through the pause screen, as a player would, in real time (the room
// service may be another process); false when it did not get back to the menu.
bool LeaveThroughPause(ew::App& app, ew::content::PlayerBot& bot, float frame) {
    auto* leaving = bot.GetComponent<ew::content::BotLeaving>();
    if (!leaving || !ew::game::GameStatics::Of(app).LocalPlayer.Get()) return false;
    leaving->Leave();
    const auto until = SteadyClock::now() + std::chrono::seconds(30);
    const auto step = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(frame));
    while (!leaving->Left() && leaving->CurrentStep() != ew::content::BotLeaving::Step::Done && SteadyClock::now() < until) {
        app.Step(frame);
        std::this_thread::sleep_for(step);
    }
    if (!leaving->Left())
        Say(fmt::format("emberwild: the bot did not leave through the pause screen: {}",
                        leaving->GaveUp().empty() ? "it took too long" : leaving->GaveUp()));
    return leaving->Left();
}

// The system's language by its English name, from the locale variables ("ru_RU.UTF-8" is Russian).
std::string SystemLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string code = std::string(value).substr(0, 2);
        if (code == "ru") return "Russian";
        if (code == "uk") return "Ukrainian";
        if (code == "be") return "Belarusian";
        return "English";
    }
    return "English";
}

// The device's services: who it is, its game backend (none when it has none) and the desktop's
// stand-ins for a phone's platform services.
void InstallDeviceServices(ew::App& app, const std::string& deviceId, std::unique_ptr<ew::services::BackendClient> backend) {
    ew::services::DeviceInfo info;
    info.model = "Desktop";
    info.uniqueId = deviceId;
    info.os = "Linux";
    info.language = SystemLanguage();
    app.SetService(std::make_unique<ew::services::DeviceServices>(app.GetLog(), std::move(info), std::move(backend),
                                                                  ew::services::PlatformServices::Embedded(app.GetLog())));
}

// The login's outcome for the summary line: ok, the backend's error name, or failed (no answer).
std::string LoginOutcome(ew::App& app) {
    auto* device = ew::services::DeviceServices::Of(app);
    if (!device || !device->Backend()) return "none";
    const auto& login = device->Login();
    if (login.ok) return "ok";
    return login.answered && !login.error.empty() ? login.error : "failed";
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Emberwild: a first-person multiplayer survival game"};
    std::optional<float> seconds;
    int fps = 60;
    float statusInterval = 5.f;
    std::optional<uint32_t> seed;
    std::string dataDir;
    std::string server;
    std::string room = "Island";
    std::string nickname;
    std::string backendAddress;
    bool bot = false;
    bool join = false;
    bool verbose = false;
    cli.add_option("--server", server, "HOST:PORT of a running emberwild-server (default: a room service inside this process)");
    cli.add_option("--backend", backendAddress,
                   "HOST:PORT of the game backend's HTTP interface (default with --server: the server's host and its port + 1)");
    cli.add_option("--room", room,
                   "Room the bot or a headless run enters: joined, or created when nobody has it yet (in a window "
                   "without --bot the player picks one in the server list)")
        ->capture_default_str();
    cli.add_option("--nickname", nickname, "Name shown to the other players and in the lobby (default: Player and a number)");
    CLI::Option* botFlag =
        cli.add_flag("--bot", bot, "Let a bot play through the menu and the on-screen controls (always so without a window)");
    cli.add_flag("--join", join, "Enter --room straight from the menu, skipping the server list (scripts, screenshots)")
        ->excludes(botFlag);
    cli.add_option("--seconds", seconds, "Game time to play before leaving the room, above 0 (default: until stopped)");
    cli.add_option("--fps", fps, "Frames per second of the headless loop")->check(CLI::Range(1, 1000))->capture_default_str();
    cli.add_option("--status-interval", statusInterval, "Seconds between two status lines")->capture_default_str();
    cli.add_option("--seed", seed, "Seed of the device's random source and of the bot (default: from the system)");
    cli.add_option("--data-dir", dataDir,
                   "Folder of the device's files (default: ~/.local/share/emberwild/<nickname>, all but letters, digits, - "
                   "and _ made _; without --nickname every run is a new player with a new folder)");
    cli.add_flag("--verbose", verbose, "Print the device's log (and the embedded room service's) to the console");
    ew::render::DesktopOptions desktop;
    ew::render::AddDesktopOptions(cli, desktop);
    bool showcase = false;
    ew::content::ShowcaseOptions preview;
    cli.add_flag("--showcase", showcase, "Show the island preview (a camp, a flying camera) instead of playing");
    cli.add_flag("--camp", preview.startAtCamp, "Preview: start on the ground by the camp instead of flying round the island");
    cli.add_option("--hour", preview.startHour, "Time of day the island starts at, 0 to 24 (in a room: when this device creates it)")
        ->check(CLI::Range(0.f, 24.f))
        ->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    const bool hourGiven = cli.get_option("--hour")->count() > 0;

    for (const auto& bad : {seconds ? NotSeconds("--seconds", *seconds, 0.001f, 86400.f) : std::nullopt,
                            NotSeconds("--status-interval", statusInterval, 0.1f, 3600.f)})
        if (bad) {
            Say(*bad);
            return 2;
        }
    if (room.empty()) {
        Say("emberwild: --room needs a name");
        return 2;
    }

    const uint32_t deviceSeed = seed ? *seed : ew::Random::EntropySeed();
    if (nickname.empty()) nickname = fmt::format("Player{:04}", deviceSeed % 10000);
    const bool embedded = server.empty();
    std::string backendHost;
    uint16_t backendPort = 0;
    if (!embedded) {
        std::string host;
        uint16_t port = 0;
        if (!ew::net::ParseHostPort(server, host, port)) {
            Say(fmt::format("emberwild: --server '{}' is not HOST:PORT", server));
            return 2;
        }
        backendHost = host;
        backendPort = port == 65535 ? 0 : static_cast<uint16_t>(port + 1);
    }
    if (!backendAddress.empty() && !ew::net::ParseHostPort(backendAddress, backendHost, backendPort)) {
        Say(fmt::format("emberwild: --backend '{}' is not HOST:PORT", backendAddress));
        return 2;
    }

    const std::filesystem::path dataFolder = dataDir.empty() ? DefaultDataDirectory(nickname) : std::filesystem::path(dataDir);
    if (const auto why = CannotKeepData(dataFolder)) {
        Say(fmt::format("emberwild: cannot keep the device's files in '{}': {}", dataFolder.string(), *why));
        return 1;
    }

    if (showcase) {
        // The island preview alone, no room: only in a window.
        ew::App app(ew::AppOptions{.name = nickname, .seed = deviceSeed, .consoleLog = verbose, .dataDirectory = dataFolder});
        ew::content::BuildIslandShowcase(app.Scenes().ActiveScene(), preview);
        if (auto exitCode = ew::render::RunDesktop(app, desktop, seconds)) return *exitCode;
        Say("emberwild: --showcase needs a window");
        return 2;
    }

    // Outlives the device, whose client talks to it until the very end.
    std::optional<ew::apps::EmbeddedRoomService> service;
    if (embedded) service.emplace(verbose, dataFolder / "backend.db");

    ew::App app(ew::AppOptions{.name = nickname, .seed = deviceSeed, .consoleLog = verbose, .dataDirectory = dataFolder});
    if (embedded) app.SetService(std::make_unique<ew::apps::EmbeddedRoomStepper>(app, *service));
    std::unique_ptr<ew::net::ClientTransport> transport;
    if (embedded) transport = service->CreateClient();
    else transport = std::make_unique<ew::net::EnetClientTransport>();
    auto& network = app.SetService(std::make_unique<ew::net::NetworkService>(
        app, std::move(transport),
        ew::net::NetworkSettings{.serverAddress = embedded ? ew::apps::EmbeddedRoomService::kAddress : server}));
    network.SetNickname(nickname);
    // Fresh entropy, not the seed: two devices started with the same --seed are still two players.
    network.SetUserId(fmt::format("device-{:08x}", ew::Random::EntropySeed()));
    const ew::services::DeviceIdentity identity = ew::services::LoadDeviceIdentity(dataFolder);
    if (!identity.replaced.empty()) Say(fmt::format("emberwild: a new device id replaces the stored one: {}", identity.replaced));
    if (!identity.notKept.empty()) Say(fmt::format("emberwild: the device id lasts for this run only: {}", identity.notKept));
    std::unique_ptr<ew::services::BackendClient> backendClient;
    if (embedded) backendClient = service->CreateBackendClient();
    else if (backendPort != 0) backendClient = std::make_unique<ew::services::HttpBackendClient>(backendHost, backendPort);
    InstallDeviceServices(app, identity.id, std::move(backendClient));
    // The menu's links open in the browser when the game has a window to come back to.
    if (!desktop.headless) ew::services::DeviceServices::Of(app)->SetUrlOpener(ew::render::OpenInBrowser);
    RoomWatch& watch = app.SetService(std::make_unique<RoomWatch>(app));
    ew::apps::MenuNoticeWatch& notices = app.SetService(std::make_unique<ew::apps::MenuNoticeWatch>(app, Say));
    if (hourGiven) app.SetService(std::make_unique<StartHour>(app, preview.startHour));

    ew::content::RegisterGameContent(app);
    // The lobby shows the name given here, or the one the device's folder is named after; a device
    // on a folder of its own choosing without a name keeps the lobby's.
    if (cli.get_option("--nickname")->count() > 0 || dataDir.empty()) ew::content::RequestNickname(app, nickname);
    // A bot goes through the menu's screens itself; in a window the player does; a headless device
    // (or --join) has its menu enter the room by itself.
    bool byHand = !bot && !join && !desktop.headless;
    if (!bot && !byHand) ew::content::RequestRoom(app, room);
    ew::content::PlayerTally& tally = ew::content::StartPlayerTally(app);
    ew::content::LifeTally& life = ew::content::StartLifeTally(app);
    ew::content::FightTally& fights = ew::content::StartFightTally(app);
    ew::content::CreatureTally& creatures = ew::content::StartCreatureTally(app);
    ew::content::GatherTally& gathers = ew::content::StartGatherTally(app);
    const uint32_t botSeed = static_cast<uint32_t>(app.GetRandom().NextBits());
    // The bot plays through the controls and fights with what it starts with.
    auto startBot = [&] {
        ew::content::PlayerBot& started = ew::content::StartPlayerBot(app, botSeed);
        ew::content::StartBotFighting(started);
        ew::content::StartBotGathering(started);
        return &started;
    };
    ew::content::PlayerBot* playerBot = bot ? startBot() : nullptr;
    if (bot) ew::content::StartBotMenu(app, botSeed, room);
    app.Scenes().LoadSceneNow(ew::content::kMenuSceneIndex);
    const std::string serviceName = embedded ? "the room service inside this process" : server;
    if (byHand) Say(fmt::format("emberwild: '{}' opens the menu on {}", nickname, serviceName));
    else Say(fmt::format("emberwild: '{}' enters room '{}' on {}", nickname, room, serviceName));
    Say(fmt::format("emberwild: the device keeps its files in '{}'", dataFolder.string()));

    const float frame = 1.f / static_cast<float>(fps);
    // A device that never got into its room says so, and the run counts as failed; a player who
    // only looked round the menu has not failed.
    // `throughPause`: the bot leaves the room with the pause screen's buttons first.
    auto finish = [&](int frames, bool throughPause) {
        tally.Look();
        life.Look();
        creatures.Look();
        // Counted in the map, before leaving the room takes the player away.
        const int carried = ew::game::PlayerSave::CarriedItemCount(app);
        const std::string spawn = ew::game::SpawnTally::Of(app).first;
        const bool entered = watch.Entered();
        const bool gone = entered && watch.GaveUp();
        std::string reason = !entered || gone ? watch.Reason() : std::string();
        // Without a login there was nobody to greet the room service as.
        const std::string login = LoginOutcome(app);
        if (!entered && login != "ok" && login != "none" && network.Failure().empty())
            reason = fmt::format("the login to the game backend failed ({})", login);
        notices.Stop();
        const bool left = throughPause && playerBot && LeaveThroughPause(app, *playerBot, frame);
        LeaveRoom(app, frame);
        // By hand the room is the one the player chose in the server list.
        const std::string roomName = !byHand ? room : entered ? watch.RoomName() : "-";
        if (!entered && byHand) Say("emberwild: stayed in the menu; no room was entered");
        else if (!entered) Say(fmt::format("emberwild: never entered room '{}': {}", room, reason));
        if (gone) Say(fmt::format("emberwild: out of room '{}': {}", roomName, reason));
        const ew::content::LifeTally::Vitals& vitals = life.Last();
        const auto* storage = playerBot ? playerBot->GetComponent<ew::content::BotStorage>() : nullptr;
        const auto* fighting = playerBot ? playerBot->GetComponent<ew::content::BotFighting>() : nullptr;
        Say(fmt::format("summary: room={} others_seen={} others_moved={} frames={}", roomName, tally.OthersSeen(),
                        tally.OthersMoved(), frames) +
            fmt::format(" health={:.1f} stamina={:.1f} hunger={:.1f} thirst={:.1f} deaths={}", vitals.health,
                        vitals.stamina, vitals.hunger, vitals.thirst, life.Deaths()) +
            fmt::format(" login={}", LoginOutcome(app)) +
            fmt::format(" rooms_listed={} chat_rx={}", ew::game::LobbyCounters::Of(app).mostRoomsListed,
                        ew::game::ChatCounters::Of(app).received) +
            fmt::format(" placed={}", ew::game::PlacementTally::Of(app).placed) +
            fmt::format(" swings={} hits={}", fights.Swings(), fights.Hits()) +
            fmt::format(" creatures_seen={}", creatures.Seen()) +
            fmt::format(" gathered={} picked_up={}", gathers.Gathered(), gathers.PickedUp()) +
            fmt::format(" crafted={}", ew::game::CraftingTally::Of(app).crafted) +
            fmt::format(" items={} spawn={}", carried, spawn.empty() ? "none" : spawn) +
            fmt::format(" boxed={} fought={} killed={} respawns={} left={}", storage ? storage->Stored() : 0,
                        fighting ? fighting->Fought() : 0, fighting ? fighting->Killed() : 0, life.Respawns(),
                        left ? 1 : 0));
        return entered || byHand ? 0 : 1;
    };

    // With a display the game opens its window and plays the scene the device has loaded.
    if (auto exitCode = ew::render::RunDesktop(app, desktop, seconds)) {
        if (*exitCode == 0) return finish(static_cast<int>(app.Time().FrameCount()), false);
        return *exitCode;
    }

    if (!playerBot) playerBot = startBot();
    // No window after all: nobody is at the menu, so it enters the room by itself (no frame has
    // run yet, so the menu's room entry still takes the request).
    if (byHand) {
        byHand = false;
        ew::content::RequestRoom(app, room);
        Say(fmt::format("emberwild: headless, '{}' enters room '{}' on {}", nickname, room, serviceName));
    }
    StopSignals stop;
    const auto started = SteadyClock::now();
    auto last = started, lastStatus = started;
    int64_t statusFrames = 0;
    int othersMoved = 0;
    constexpr int kFramesToTell = 60;
    int framesOut = 0;
    bool timeUp = false;
    while (!app.QuitRequested()) {
        if (seconds && app.Time().Time() + 1e-6 >= *seconds) {
            timeUp = true;
            break;
        }
        if (stop.Received()) {
            Say("emberwild: stopping");
            break;
        }
        // Nothing brings a headless device back into a room: it stops and says why, once its menu
        // has said what ended the game (a few frames).
        if (watch.GaveUp() && (!notices.Pending() || ++framesOut > kFramesToTell)) break;
        if (tally.OthersMoved() > othersMoved) {
            othersMoved = tally.OthersMoved();
            Say(fmt::format("emberwild: saw {} other player{} move", othersMoved, othersMoved == 1 ? "" : "s"));
        }
        const auto frameStart = SteadyClock::now();
        // Real time, so that devices in other processes share the same clock; a stall counts as one long frame.
        const float dt = static_cast<float>(std::min(0.1, Seconds(frameStart - last)));
        last = frameStart;
        app.Step(dt > 0.f ? dt : frame);
        ++statusFrames;
        if (const double since = Seconds(SteadyClock::now() - lastStatus); since >= statusInterval) {
            Say(StatusLine(app, room, static_cast<double>(statusFrames) / since));
            lastStatus = SteadyClock::now();
            statusFrames = 0;
        }
        std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(frame)));
    }
    const int frames = static_cast<int>(app.Time().FrameCount());
    Say(fmt::format("emberwild: device '{}' ran {} frames ({:.2f} s of game time; the bot made {} walks, {} looks, {} jumps, "
                    "{} crouches) headless in {:.3f} s",
                    app.Name(), frames, app.Time().Time(), playerBot->Done().walks, playerBot->Done().looks,
                    playerBot->Done().jumps, playerBot->Done().crouches, Seconds(SteadyClock::now() - started)));
    // At the end of its time the bot leaves through the pause screen; stopped, it just goes.
    return finish(frames, timeUp);
}
