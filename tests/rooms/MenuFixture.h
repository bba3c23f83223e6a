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

#include <functional>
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

// A client of an in-process backend that the test can cut off (routes answer Unreachable) or hold
// (answers wait until released), and that counts what it sent.
class GatedBackendClient final : public services::BackendClient {
public:
    explicit GatedBackendClient(services::BackendApi& api) : m_Api(api) {}

    bool down = false;           // every route
    std::string downRoute;       // only this route
    bool hold = false;
    std::vector<std::string> sent; // routes, in order

    void Release() {
        auto held = std::move(m_Held);
        m_Held.clear();
        for (auto& answer : held) answer();
    }

protected:
    void Send(std::string route, std::string body, Answered answered) override {
        sent.push_back(route);
        const bool cut = down || route == downRoute;
        auto answer = [this, cut, route = std::move(route), body = std::move(body), answered = std::move(answered)] {
            answered(cut ? services::ErrorAnswer(services::BackendErrorCode::Unreachable, "Cannot reach the game backend")
                         : m_Api.Handle(route, body));
        };
        if (hold) m_Held.push_back(std::move(answer));
        else answer();
    }

private:
    services::BackendApi& m_Api;
    std::vector<std::function<void()>> m_Held;
};

inline services::DeviceInfo TestPhone(std::string deviceId, std::string language = "English") {
    services::DeviceInfo info;
    info.model = "Test Phone";
    info.uniqueId = std::move(deviceId);
    info.os = "Android OS 13 / API-33";
    info.language = std::move(language);
    return info;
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

// Taps, as a finger would, the button on the object named `name` (a child of `under`, when
// given); false when there is none or something else on the screen takes the tap.
inline bool Press(App& app, const std::string& name, const std::string& under = {}) {
    SceneObject* scope = under.empty() ? nullptr : FindObject(app, under);
    const auto inside = [](const SceneObject* o, const SceneObject* ancestor) {
        for (; o; o = o->Parent())
            if (o == ancestor) return true;
        return false;
    };
    // The newest first: of boxes stacked on each other, the finger finds the top one.
    const auto buttons = app.Scenes().ActiveScene().FindComponents<Button>();
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        Button* button = *it;
        SceneObject& target = button->GetObject();
        if (target.Name() != name || (scope && !inside(&target, scope))) continue;
        UiDriver finger(app);
        const Vector2 at = finger.CenterOf(target);
        SceneObject* hit = finger.TopmostAt(at);
        if (!hit || !inside(hit, &target)) {
            ADD_FAILURE() << "the tap on '" << name << "' lands on '" << (hit ? hit->Name() : std::string("nothing")) << "'";
            return false;
        }
        finger.Tap(at);
        return true;
    }
    return false;
}

// A device with the game's content and the device services: fakes of the platform and a gated
// client of `backend` (none: the device has no backend), on the backend's clock.
struct MenuDevice {
    explicit MenuDevice(MenuBackend* backend, std::string deviceId = "phone-1", std::string language = "English")
        : device(deviceId) {
        std::unique_ptr<GatedBackendClient> client;
        if (backend) {
            client = std::make_unique<GatedBackendClient>(backend->backend->Api());
            gate = client.get();
        }
        fakes = services::InstallFakeDeviceServices(device.app, TestPhone(std::move(deviceId), std::move(language)),
                                                    std::move(client));
        // The device reads the time the backend signs with.
        if (backend) fakes.device->SetClock([backend] { return backend->now; });
        content::RegisterGameContent(device.app);
    }

    App& app() { return device.app; }
    void OpenMenu() {
        device.app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
        device.Frame(3);
    }
    game::MenuManager* Menu() { return game::MenuManager::Find(device.app); }
    bool IsShown(const std::string& name) { return Shown(device.app, name); }
    bool Press(const std::string& name, const std::string& under = {}) {
        return testkit::Press(device.app, name, under);
    }

    TestDevice device;
    services::FakeDeviceServices fakes;
    GatedBackendClient* gate = nullptr;
};

} // namespace ew::testkit
