#pragma once
// The four platform services a device has, as one set: the embedded defaults for a desktop
// device, or the headless fakes for tests.
#include "services/platform/PlatformFakes.h"

#include <memory>

namespace ew::services {

struct PlatformServices {
    std::unique_ptr<Advertising> advertising;
    std::unique_ptr<PlatformSignIn> signIn;
    std::unique_ptr<NativeDialog> dialog;
    std::unique_ptr<OnScreenKeyboard> keyboard;

    // `log` must outlive the set (the dialog notes store review requests in it).
    static PlatformServices Embedded(Log& log);
};

inline PlatformServices PlatformServices::Embedded(Log& log) {
    return {std::make_unique<HouseAdvertising>(), std::make_unique<NoPlatformSignIn>(),
            std::make_unique<InGameDialog>(log), std::make_unique<NoOnScreenKeyboard>()};
}

} // namespace ew::services
