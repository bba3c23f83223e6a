#pragma once
// What one device has of the world outside the game: what it knows about itself (model,
// identifier, system, language), its game backend client and its platform services. The game's
// menu reaches them through the device; a device without them (most tests) simply has none.
#include "engine/core/App.h"
#include "services/backend/BackendClient.h"
#include "services/backend/LoginTicket.h"
#include "services/platform/PlatformServices.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ew::services {

struct DeviceInfo {
    std::string model = "Desktop";
    // The device's own stable identifier (Android's device id); empty when it has none.
    std::string uniqueId;
    std::string os;
    // The system language by its English name ("English", "Russian", ...).
    std::string language = "English";
};

class DeviceServices final : public AppService {
public:
    using UrlOpener = std::function<bool(const std::string& url)>;

    // `backend` may be none: the device then has no game backend.
    DeviceServices(Log& log, DeviceInfo info, std::unique_ptr<BackendClient> backend, PlatformServices platform);

    static DeviceServices* Of(const App& app) { return app.Service<DeviceServices>(); }

    // Backend answers arrive before anything of the frame acts on them, and once more after the
    // frame's updates, so an answer to a request made this frame is there for its late update.
    ServiceStage Stage() const override { return ServiceStage::Network; }
    void OnFrameBegin() override;
    void OnAfterUpdate() override { OnFrameBegin(); }

    const DeviceInfo& Info() const { return m_Info; }
    BackendClient* Backend() const { return m_Backend.get(); }
    Advertising& Ads() const { return *m_Platform.advertising; }
    PlatformSignIn& SignIn() const { return *m_Platform.signIn; }
    NativeDialog& Dialog() const { return *m_Platform.dialog; }
    OnScreenKeyboard& Keyboard() const { return *m_Platform.keyboard; }

    // Opens `url` in the system's browser; without a browser (headless) it is only logged.
    void OpenUrl(const std::string& url);
    void SetUrlOpener(UrlOpener opener) { m_UrlOpener = std::move(opener); }
    const std::vector<std::string>& OpenedUrls() const { return m_OpenedUrls; }

    // The backend login, kept across visits of the menu: at most one request is under way per
    // device, and the outcome stays known after the menu is gone (the summary line reports it).
    struct LoginState {
        bool underWay = false;
        bool answered = false;
        bool ok = false;
        std::string error; // the backend's error name when the last login failed
        std::int64_t ticketExpiresAt = 0; // Unix seconds
    };
    LoginState& Login() { return m_Login; }
    const LoginState& Login() const { return m_Login; }
    // Whether the last login's ticket still proves the player for a while (a minute at least).
    bool TicketFresh() const;

    // Unix seconds; tests move it by hand.
    std::int64_t Now() const { return m_Clock(); }
    void SetClock(std::function<std::int64_t()> clock) { m_Clock = std::move(clock); }

private:
    Log& m_Log;
    DeviceInfo m_Info;
    std::unique_ptr<BackendClient> m_Backend;
    PlatformServices m_Platform;
    UrlOpener m_UrlOpener;
    std::vector<std::string> m_OpenedUrls;
    LoginState m_Login;
    std::function<std::int64_t()> m_Clock = UnixNow;
};

// A set of headless fakes, kept by their own types so a test can script them.
struct FakeDeviceServices {
    FakeAdvertising* ads = nullptr;
    FakePlatformSignIn* signIn = nullptr;
    FakeNativeDialog* dialog = nullptr;
    FakeOnScreenKeyboard* keyboard = nullptr;
    DeviceServices* device = nullptr;
};
// Installs DeviceServices with the fakes on `app`.
FakeDeviceServices InstallFakeDeviceServices(App& app, DeviceInfo info, std::unique_ptr<BackendClient> backend);

} // namespace ew::services
