#pragma once
// One headless device for tests: a fixed frame time, a quiet console, a captured log and recorded audio.
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Core.h"

#include <memory>
#include <string>

namespace ew::testkit {

struct TestDevice {
    static constexpr float kFrame = 1.f / 50.f; // one physics step per frame at the default step

    explicit TestDevice(std::string name = "test", uint32_t seed = 1)
        : app(AppOptions{.name = std::move(name), .seed = seed, .consoleLog = false}), log(app.GetLog()),
          audio(InstallRecordingAudio(app)) {}

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) app.Step(kFrame);
    }
    Scene& scene() { return app.Scenes().ActiveScene(); }

    App app;
    LogCapture log;
    RecordingAudioBackend& audio; // what the device played
};

} // namespace ew::testkit
