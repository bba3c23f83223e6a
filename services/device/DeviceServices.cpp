/*
 * Fills in missing platform services, polls the backend client, judges whether the login ticket
 * will still last, opens links, and installs a variant made of fakes on an app.
 */
#include "services/device/DeviceServices.h"

namespace ew::services {

DeviceServices::DeviceServices(Log& log, DeviceInfo info, std::unique_ptr<BackendClient> backend,
                               PlatformServices platform)
    : m_Log(log), m_Info(std::move(info)), m_Backend(std::move(backend)), m_Platform(std::move(platform)) {
    // The accessors dereference these four without a check, so none may stay empty; the backend,
    // by contrast, may be null.
    if (!m_Platform.advertising) m_Platform.advertising = std::make_unique<HouseAdvertising>();
    if (!m_Platform.signIn) m_Platform.signIn = std::make_unique<NoPlatformSignIn>();
    if (!m_Platform.dialog) m_Platform.dialog = std::make_unique<InGameDialog>(log);
    if (!m_Platform.keyboard) m_Platform.keyboard = std::make_unique<NoOnScreenKeyboard>();
}

void DeviceServices::OnFrameBegin() {
    if (m_Backend) m_Backend->Poll();
}

bool DeviceServices::TicketFresh() const {
    constexpr std::int64_t kMargin = 60;
    // For an expiry of 1000 the ticket is fresh at 939 and no longer at 940.
    return m_Backend && m_Backend->IsLoggedIn() && Now() + kMargin < m_Login.ticketExpiresAt;
}

void DeviceServices::OpenUrl(const std::string& url) {
    // Recorded before the attempt, so the list also holds links that could not be opened.
    m_OpenedUrls.push_back(url);
    if (m_UrlOpener && m_UrlOpener(url)) {
        m_Log.Info("Opened {} in the browser", url);
        return;
    }
    m_Log.Info("No browser on this device to open {}", url);
}

FakeDeviceServices InstallFakeDeviceServices(App& app, DeviceInfo info, std::unique_ptr<BackendClient> backend) {
    FakeDeviceServices fakes;
    auto ads = std::make_unique<FakeAdvertising>();
    auto signIn = std::make_unique<FakePlatformSignIn>();
    auto dialog = std::make_unique<FakeNativeDialog>();
    auto keyboard = std::make_unique<FakeOnScreenKeyboard>();
    // Taken before the moves below empty the owners; the pointers last only as long as the
    // installed service keeps the fakes.
    fakes.ads = ads.get();
    fakes.signIn = signIn.get();
    fakes.dialog = dialog.get();
    fakes.keyboard = keyboard.get();
    fakes.device = &app.SetService(std::make_unique<DeviceServices>(
        app.GetLog(), std::move(info), std::move(backend),
        PlatformServices{std::move(ads), std::move(signIn), std::move(dialog), std::move(keyboard)}));
    return fakes;
}

} // namespace ew::services
