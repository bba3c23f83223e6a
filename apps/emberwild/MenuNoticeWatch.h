#pragma once
// Says on the console when a game has sent the device back to the menu, and which notice the menu
// shows the player for it ("kicked", "serveroff", "disconnected"), so scripts and tests see what a
// player would read in the box.
#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/MessageManager.h"
#include "game/frontend/MessageTemplate.h"
#include "game/rooms/MultiplayerConnector.h"

#include <fmt/format.h>

#include <functional>
#include <string>

namespace ew::apps {

class MenuNoticeWatch final : public AppService {
public:
    // Frames the menu has to put its boxes up before the device is said to be back without one.
    static constexpr int kFramesToShow = 10;

    MenuNoticeWatch(App& app, std::function<void(const std::string&)> say) : m_App(app), m_Say(std::move(say)) {}

    // The device is leaving on its own: nothing more to tell.
    void Stop() { m_Stopped = true; }
    // Out of a game and the menu has not been told of yet.
    bool Pending() const { return m_FromGame && !m_Stopped; }

    void OnFrameEnd() override {
        if (m_Stopped) return;
        const int scene = m_App.Scenes().ActiveSceneIndex();
        if (scene == game::MultiplayerConnector::kMapScene) {
            m_FromGame = true;
            m_Frames = 0;
            return;
        }
        if (!m_FromGame || scene != game::MultiplayerConnector::kMenuScene) return;
        const std::string notices = Shown();
        if (notices.empty() && ++m_Frames < kFramesToShow) return;
        m_FromGame = false;
        m_Say(notices.empty() ? std::string("emberwild: back in the menu")
                              : fmt::format("emberwild: back in the menu with the notice {}", notices));
    }

private:
    // The keys of the notices open on the menu's boxes, in the order the menu tells them.
    std::string Shown() const {
        std::string keys;
        const auto* boxes = game::MessageManager::Find(m_App.Scenes().ActiveScene());
        if (!boxes) return keys;
        for (const game::MenuNotice& notice : game::kMenuNotices)
            for (const game::MessageTemplate* box : boxes->OpenBoxes())
                if (box->description && box->description->GetText() == notice.text) {
                    keys += keys.empty() ? "" : ",";
                    keys += notice.key;
                    break;
                }
        return keys;
    }

    App& m_App;
    std::function<void(const std::string&)> m_Say;
    bool m_Stopped = false;
    bool m_FromGame = false;
    int m_Frames = 0;
};

} // namespace ew::apps
