#pragma once
// A device that opens the game's menu with a game backend in the process and the platform's
// headless fakes, so a test plays the menu's paths as a player would.
#include "content/scenes/GameContent.h"
#include "content/scenes/MenuScene.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/MessageManager.h"
#include "services/backend/EmbeddedBackend.h"
#include "services/device/DeviceServices.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ew::testkit {

inline constexpr std::int64_t kMenuClockStart = 1'800'000'000; // a fixed Unix time

// A backend on an in-memory store whose clock the test moves.
struct MenuBackend {
    MenuBackend() {
        log.SetConsole(false);
        services::BackendSettings settings;
        settings.clock = [this] { return now; };
        backend = services::EmbeddedBackend::Create(log, settings);
    }
    Log log{"backend"};
    LogCapture captured{log};
    std::int64_t now = kMenuClockStart;
    std::unique_ptr<services::EmbeddedBackend> backend;
};

// Gives `app` the device services: the fakes, and a client of `backend` (none: no backend).
inline services::FakeDeviceServices InstallMenuServices(App& app, services::EmbeddedBackend* backend,
                                                        std::string deviceId, std::string language = "English") {
    services::DeviceInfo info;
    info.model = "Test Phone";
    info.uniqueId = std::move(deviceId);
    info.os = "Android OS 13 / API-33";
    info.language = std::move(language);
    return services::InstallFakeDeviceServices(app, std::move(info), backend ? backend->CreateClient() : nullptr);
}

// Marks the device as having run this build and accepted the terms before.
inline void MarkReturningDevice(App& app) {
    app.Prefs().SetString("wipeddd", "1.2");
    app.Prefs().SetInt("terms_accepted", 1);
}

inline SceneObject* FindObject(App& app, const std::string& name) {
    for (auto* node : app.Scenes().ActiveScene().FindComponents<RectNode>(true))
        if (node->GetObject().Name() == name) return &node->GetObject();
    return nullptr;
}

inline bool Shown(App& app, const std::string& name) {
    SceneObject* o = FindObject(app, name);
    return o && o->ActiveInHierarchy();
}

struct MenuDevice {
    explicit MenuDevice(services::EmbeddedBackend* backend, std::string deviceId = "phone-1",
                        std::string language = "English")
        : fakes(InstallMenuServices(device.app, backend, std::move(deviceId), std::move(language))) {
        content::RegisterGameContent(device.app);
    }

    App& app() { return device.app; }
    void OpenMenu() {
        device.app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
        device.Frame(3);
    }
    game::MenuManager* Menu() { return game::MenuManager::Find(device.app); }
    bool IsShown(const std::string& name) { return Shown(device.app, name); }

    TestDevice device;
    services::FakeDeviceServices fakes;
};

} // namespace ew::testkit
