// A host killed while it saves its world: the store keeps the last world it finished, whole.
#include "SaveFixture.h"

#include "engine/prefs/Preferences.h"
#include "game/persistence/SaveText.h"
#include "testkit/ChildProcess.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace ew::persistence_test {
namespace {

using game::SceneSave;

constexpr int kPieces = 2000;

// The highest N of the lines "<word> N" in the text; 0 without one.
int Last(const std::string& text, const std::string& word) {
    int last = 0;
    const std::regex line(word + " ([0-9]+)\n");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        last = std::max(last, std::stoi((*it)[1]));
    return last;
}

// The x every saved position has, or -1 when they differ (a world of two saves).
float CommonX(std::string_view positions) {
    float x = -1.f;
    for (std::string_view entry : game::SaveText::Split(positions, '|')) {
        if (entry.empty()) continue;
        const float here = game::SaveText::ReadVector3(entry).x;
        if (x != -1.f && here != x) return -1.f;
        x = here;
    }
    return x;
}

TEST(WorldSaveKill, AHostKilledInTheMiddleOfASaveLeavesTheLastWorldItFinished) {
    char pattern[] = "/tmp/emberwild-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder(pattern);

    testkit::ChildProcess writer;
    ASSERT_TRUE(writer.Start("world_save_writer", {folder.string(), std::to_string(kPieces)}));
    ASSERT_TRUE(writer.WaitFor("saved 3\n", 60.0)) << writer.Output();
    // Killed as soon as it says a save has begun: the save is under way.
    ASSERT_TRUE(writer.WaitFor("saving 6\n", 30.0)) << writer.Output();
    EXPECT_EQ(writer.Stop(SIGKILL), -1);
    const std::string said = writer.Output();
    const int finished = Last(said, "saved"), begun = Last(said, "saving");
    ASSERT_GE(finished, 3);

    Log log("reader");
    LogCapture lines(log);
    std::unique_ptr<Preferences> store = Preferences::OpenFile(folder / "preferences.db", log);
    ASSERT_EQ(store->FilePath(), folder / "preferences.db") << "the store opened as it was left";
    EXPECT_EQ(lines.Count("damaged"), 0);
    const float kept = CommonX(store->GetString(SceneSave::kPositionKey));
    // The world of the last finished save, or of the one begun, if it got to its end before the kill.
    EXPECT_TRUE(kept == static_cast<float>(finished) || (begun > finished && kept == static_cast<float>(begun)))
        << "kept " << kept << ", finished " << finished << ", begun " << begun;
    EXPECT_EQ(game::SaveText::Split(store->GetString(SceneSave::kIdKey), '/').size(), kPieces + 1u);

    // A host with that store puts every piece back where that save had it.
    SaveRoom r(1);
    for (const char* key : {SceneSave::kIdKey, SceneSave::kTypeKey, SceneSave::kPositionKey, SceneSave::kRotationKey,
                            SceneSave::kOwnerKey})
        r.Device(0).Prefs().SetString(key, store->GetString(key));
    ASSERT_TRUE(r.Enter(0, "After the kill"));
    const std::vector<game::BuildingPiece*> pieces = r.WorldSave(0).RecordedPieces();
    ASSERT_EQ(pieces.size(), static_cast<size_t>(kPieces));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Vector3 at = pieces[i]->GetTransform().Position();
        ASSERT_EQ(at, Vector3(kept, 0.f, static_cast<float>(i))) << i;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace
} // namespace ew::persistence_test
