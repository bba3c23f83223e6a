// Devices of one room on a bad network between them and the server: the game goes on, every
// reliable line arrives once and in order, and what is streamed ends where its owner has it.
#include "slice/SliceFixture.h"

#include "content/bot/PlayerBot.h"
#include "content/bot/PlayerTally.h"
#include "game/core/MonoSingleton.h"
#include "game/frontend/ChatManager.h"
#include "game/world/TimeOfDay.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

namespace ew::faults {
namespace {

using slice::SliceRoom;

constexpr int kDevices = 3;
constexpr int kLinesEach = 25;

struct Case {
    const char* name;
    net::LoopbackConditions conditions;
};

const Case kCases[] = {
    {"delay", {.delay = 0.15}},
    {"loss", {.unreliableLoss = 0.3, .seed = 3}},
    {"reordering", {.unreliableJitter = 0.12, .seed = 4}},
    {"all at once", {.delay = 0.1, .unreliableLoss = 0.25, .unreliableJitter = 0.1, .seed = 5}},
};

std::string LineOf(int sender, int k) { return fmt::format("line {} from device{}", k, sender); }

// The numbers of `sender`'s lines in the chat of one device, as they were shown.
std::vector<int> LinesFrom(game::ChatManager& chat, int sender) {
    std::vector<int> got;
    const std::string suffix = fmt::format(" from device{}", sender);
    for (const std::string& line : chat.Lines()) {
        if (line.rfind("line ", 0) != 0 || line.size() < suffix.size() ||
            line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        got.push_back(std::stoi(line.substr(5)));
    }
    return got;
}

float Distance(game::PlayerManager& a, game::PlayerManager& b) {
    return glm::distance(a.GetTransform().Position(), b.GetTransform().Position());
}

TEST(BadNetworkTest, TheRoomPlaysOnEveryLineArrivesInOrderAndCopiesEndWhereTheirOwnersAre) {
    std::vector<int> expected(kLinesEach);
    for (int k = 0; k < kLinesEach; ++k) expected[static_cast<std::size_t>(k)] = k;

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SliceRoom s(kDevices, c.conditions);
        for (std::size_t i = 0; i < kDevices; ++i) ASSERT_TRUE(s.Enter(i, "Storm")) << "device" << i;
        ASSERT_TRUE(s.StepUntil([&] {
            for (std::size_t o = 0; o < kDevices; ++o)
                for (std::size_t w = 0; w < kDevices; ++w)
                    if (o != w && !s.CopyOf(o, w)) return false;
            return true;
        }));

        std::vector<game::ChatManager*> chats;
        for (std::size_t i = 0; i < kDevices; ++i) {
            game::ChatManager* chat = game::ChatManager::Find(s.Device(i));
            ASSERT_NE(chat, nullptr);
            // Every line stays on screen, so the test sees all of them.
            chat->messageCountLimit = 1000;
            chat->destroyTime = 1000;
            chats.push_back(chat);
        }
        content::PlayerTally& watching = content::StartPlayerTally(s.Device(1));
        content::PlayerBot& bot = content::StartPlayerBot(s.Device(0), 11);

        // The bot walks about while everybody talks, a line a frame from each.
        for (int k = 0; k < kLinesEach; ++k) {
            for (int sender = 0; sender < kDevices; ++sender)
                chats[static_cast<std::size_t>(sender)]->DisplayMessage(LineOf(sender, k), "", "", "", false);
            s.room.Step();
        }
        s.room.StepSeconds(8.f);
        EXPECT_TRUE(bot.IsPlaying());
        EXPECT_GT(bot.Done().walks, 0);
        watching.Look();
        EXPECT_EQ(watching.OthersMoved(), 1) << "device1 saw the bot's player walk";

        for (int receiver = 0; receiver < kDevices; ++receiver)
            for (int sender = 0; sender < kDevices; ++sender)
                EXPECT_EQ(LinesFrom(*chats[static_cast<std::size_t>(receiver)], sender), expected)
                    << "device" << receiver << " shows device" << sender << "'s lines";

        // Once the bot's hands are off the controls, its copies come to rest where its player is.
        bot.SetEnabled(false);
        const auto gap = [&](std::size_t watcher) {
            game::PlayerManager* owner = s.Local(0);
            game::PlayerManager* copy = s.CopyOf(watcher, 0);
            return owner && copy ? Distance(*copy, *owner) : 1e9f;
        };
        EXPECT_TRUE(s.StepUntil([&] { return gap(1) < 0.05f && gap(2) < 0.05f; }))
            << "copies at " << gap(1) << " and " << gap(2) << " m from the owner";

        // The time of day streamed by the room's creator.
        auto* master = game::MonoSingleton<game::TimeOfDay>::Instance(s.Device(0));
        ASSERT_NE(master, nullptr);
        for (std::size_t w = 1; w < kDevices; ++w) {
            auto* time = game::MonoSingleton<game::TimeOfDay>::Instance(s.Device(w));
            ASSERT_NE(time, nullptr);
            EXPECT_NEAR(time->NormalizedTime(), master->NormalizedTime(), 1e-3f) << "device" << w;
        }
        // The conditions were in force: the network did lose streams.
        if (c.conditions.unreliableLoss > 0.0) {
            EXPECT_GT(s.room.Network().UnreliableDropped(), 0u);
        }
    }
}

} // namespace
} // namespace ew::faults
