#pragma once
// A phone that opens the game's menu, logged in to a game backend of its own, on a preferences
// store in a folder of its own, so a test can close the game and start it again on the same data.
#include "content/scenes/GameContent.h"
#include "content/scenes/MenuScene.h"
#include "content/screens/SettingsScreen.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Core.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Ui.h"
#include "rooms/MenuFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace ew::testkit {

// A folder removed with the fixture.
struct DataFolder {
    explicit DataFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("emberwild-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
    }
    ~DataFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

struct SettingsPhone {
    static constexpr float kFrame = TestDevice::kFrame;

    // `folder` empty: the store lives in memory.
    explicit SettingsPhone(const std::filesystem::path& folder = {})
        : app(AppOptions{.name = "phone", .seed = 3, .consoleLog = false,
                         .dataDirectory = folder.empty() ? std::nullopt : std::optional(folder)}),
          log(app.GetLog()) {
        InstallRecordingAudio(app);
        services::InstallFakeDeviceServices(app, TestPhone("phone-1"), backend.backend->CreateClient());
        content::RegisterGameContent(app);
        if (!app.Prefs().HasKey("wipeddd")) MarkReturningDevice(app);
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) app.Step(kFrame);
    }
    void OpenMenu() {
        app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
        Frame(3);
    }
    template <typename T = SceneObject>
    T* Find(const std::string& name) {
        SceneObject* o = FindObject(app, name);
        if constexpr (std::is_same_v<T, SceneObject>) return o;
        else return o ? o->GetComponent<T>() : nullptr;
    }
    std::string TextOf(const std::string& name) {
        Text* t = Find<Text>(name);
        return t ? t->GetText() : "<none>";
    }
    float SliderOf(const std::string& name) {
        Slider* s = Find<Slider>(name);
        return s ? s->Value() : -1.f;
    }
    bool Press(const std::string& name, const std::string& under = {}) { return testkit::Press(app, name, under); }
    int LevelsSkipped() { return RenderSettings::Of(app).TextureLevelsSkipped(); }

    MenuBackend backend;
    App app;
    LogCapture log;
};

} // namespace ew::testkit
