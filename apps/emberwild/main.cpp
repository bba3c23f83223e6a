// The game's main program. Until the game scenes exist it runs one headless device on an empty
// scene for a few seconds of frames and prints what ran.
#include "engine/core/Core.h"
#include "render/DesktopClient.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// Counts the hooks it receives, so the summary shows the frame loop really ran.
class Heartbeat : public ew::Component {
public:
    int updates = 0;
    int physicsSteps = 0;

protected:
    void Update() override { ++updates; }
    void FixedUpdate() override { ++physicsSteps; }
};

std::filesystem::path DefaultDataDirectory(const std::string& deviceName) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base = xdg && *xdg ? std::filesystem::path(xdg)
                                 : home && *home ? std::filesystem::path(home) / ".local" / "share"
                                                 : std::filesystem::temp_directory_path();
    return base / "emberwild" / deviceName;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Emberwild: a first-person multiplayer survival game"};
    float seconds = 3.f;
    int fps = 60;
    std::optional<uint32_t> seed;
    std::string dataDir;
    std::string name = "device";
    bool verbose = false;
    cli.add_option("--seconds", seconds, "Game time to run, in seconds")->check(CLI::Range(0.f, 3600.f))->capture_default_str();
    cli.add_option("--fps", fps, "Frames per second of the headless loop")->check(CLI::Range(1, 1000))->capture_default_str();
    cli.add_option("--seed", seed, "Seed of the device's random source (default: from the system)");
    cli.add_option("--data-dir", dataDir, "Folder of the device's files (default: ~/.local/share/emberwild/<name>)");
    cli.add_option("--name", name, "Name of the device in its log")->capture_default_str();
    cli.add_flag("--verbose", verbose, "Print the device's log to the console");
    ew::render::DesktopOptions desktop;
    ew::render::AddDesktopOptions(cli, desktop);
    CLI11_PARSE(cli, argc, argv);

    ew::App app(ew::AppOptions{.name = name, .seed = seed, .consoleLog = verbose,
                               .dataDirectory = dataDir.empty() ? DefaultDataDirectory(name) : std::filesystem::path(dataDir)});
    // With a display the game opens its window; without one (or with --headless) it runs as below.
    std::optional<float> windowSeconds = cli.count("--seconds") ? std::optional<float>(seconds) : std::nullopt;
    if (auto exitCode = ew::render::RunDesktop(app, desktop, windowSeconds)) return *exitCode;

    auto& heartbeat = app.Scenes().ActiveScene().CreateObject("Heartbeat").AddComponent<Heartbeat>();

    auto started = std::chrono::steady_clock::now();
    app.Run(seconds, 1.f / static_cast<float>(fps));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::puts(fmt::format("emberwild: device '{}' ran {} frames ({:.2f} s of game time, {} physics steps, {} updates) "
                          "on scene '{}' headless in {:.3f} s",
                          app.Name(), app.Time().FrameCount(), app.Time().Time(), heartbeat.physicsSteps,
                          heartbeat.updates, app.Scenes().ActiveSceneName(), wall)
                  .c_str());
    return 0;
}
