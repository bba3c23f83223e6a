/*
 * Checks a store of int, float and string values that change in memory at once and reach an SQLite
 * file on Save. Tests of the file open the store in a block, let the end of the block close it,
 * then open it again to see what was really written. Some go behind the store's back with raw
 * SQLite or plain file writes to plant damage, foreign tables or a lock, and then check the
 * captured log lines as well as the values. One kills a saving child process to show that a save
 * is all or nothing.
 */
#include "engine/prefs/Preferences.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ew {

namespace fs = std::filesystem;

// Gives each test a directory named after the process and the test, so parallel runs share no
// files. Opening the store is left to the test, since many must prepare the file first or open it
// more than once.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.SetConsole(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("ew-prefs-" + std::to_string(::getpid()) + "-" + info->name());
        // A crashed run with the same process id may have left files here, and tests rely on
        // starting without any.
        fs::remove_all(dir);
        // The parent directory is not created here, so a test that plants its own file must make
        // it first.
        file = dir / "device-1" / "prefs.db";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<Preferences> Open() { return Preferences::OpenFile(file, log); }

    // Counts errors alone, which lets a test tell a lost file from entries that were dropped with
    // a milder message.
    int ErrorCount() const {
        int n = 0;
        for (const LogLine& line : capture.Lines()) n += line.level == LogLevel::Error;
        return n;
    }

    // Must stay declared before capture, which is built from it and has to be destroyed first.
    Log log{"prefs"};
    LogCapture capture{log};
    fs::path dir;
    fs::path file;
};

TEST_F(PreferencesTest, ValuesAreVisibleAtOnceWithDefaults) {
    auto prefs = Preferences::InMemory(log);
    EXPECT_EQ(prefs->GetInt("missing"), 0);
    EXPECT_EQ(prefs->GetInt("missing", 7), 7);
    EXPECT_EQ(prefs->GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(prefs->GetString("missing", "x"), "x");
    EXPECT_FALSE(prefs->HasKey("missing"));

    prefs->SetInt("DONATE_COINS", 250);
    prefs->SetFloat("DAY_TIME", 0.3752f);
    prefs->SetString("nickname", "Player4821");
    prefs->SetString("empty", "");
    EXPECT_EQ(prefs->GetInt("DONATE_COINS"), 250);
    EXPECT_EQ(prefs->GetFloat("DAY_TIME"), 0.3752f);
    EXPECT_EQ(prefs->GetString("nickname"), "Player4821");
    EXPECT_TRUE(prefs->HasKey("empty"));
    // A stored empty string is a value, not a missing key, so the default is not used.
    EXPECT_EQ(prefs->GetString("empty", "default"), "");

    prefs->DeleteKey("nickname");
    EXPECT_FALSE(prefs->HasKey("nickname"));
    prefs->DeleteKey("never-there"); // harmless
    prefs->DeleteAll();
    EXPECT_FALSE(prefs->HasKey("DONATE_COINS"));
    EXPECT_FALSE(prefs->HasKey("empty"));
    // A store that was asked to live in memory reports success, unlike one that fell back to
    // memory because its file could not be opened.
    EXPECT_TRUE(prefs->Save());
}

// Setting a key with another type replaces the old value. Reading it as the wrong type gives the
// default, with no conversion: 2.5 is not cut to 2, and the string "5" is not read as the number
// 5.
TEST_F(PreferencesTest, AKeyHoldsOneType) {
    auto prefs = Preferences::InMemory(log);
    prefs->SetInt("k", 5);
    EXPECT_EQ(prefs->GetFloat("k", -1.f), -1.f);
    EXPECT_EQ(prefs->GetString("k", "d"), "d");
    prefs->SetFloat("k", 2.5f);
    EXPECT_EQ(prefs->GetInt("k", -1), -1);
    EXPECT_EQ(prefs->GetFloat("k"), 2.5f);
    prefs->SetString("k", "5");
    EXPECT_EQ(prefs->GetInt("k", -1), -1);
    EXPECT_EQ(prefs->GetFloat("k", -1.f), -1.f);
    EXPECT_EQ(prefs->GetString("k"), "5");
    EXPECT_TRUE(prefs->HasKey("k"));
}

TEST_F(PreferencesTest, NonFiniteFloatsAreRefused) {
    auto prefs = Preferences::InMemory(log);
    prefs->SetFloat("f", 1.f);
    prefs->SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    prefs->SetFloat("g", std::numeric_limits<float>::infinity());
    // A refused value changes nothing: the old number stays, and a key that did not exist is not
    // created.
    EXPECT_EQ(prefs->GetFloat("f"), 1.f);
    EXPECT_FALSE(prefs->HasKey("g"));
    EXPECT_EQ(capture.Count("refused to store"), 2);
}

TEST_F(PreferencesTest, SavedValuesSurviveReopenExactly) {
    // Used as key and as value: if it were pasted into SQL text, its quote would end the literal
    // and the rest would run as a statement.
    const std::string hostile = "x'); DROP TABLE prefs; --";
    // The explicit length 3 keeps the zero byte and the b; without it the string would end after
    // the a.
    const std::string withNul("a\0b", 3);
    {
        auto prefs = Open();
        ASSERT_EQ(prefs->FilePath(), file);
        // Written as a subtraction because 2147483648 does not fit an int, so its negation would
        // not be an int constant.
        prefs->SetInt("min", -2147483647 - 1);
        prefs->SetInt("max", 2147483647);
        prefs->SetFloat("third", 1.f / 3.f);
        // Below the smallest normal float, so this also covers a denormal on the way to the file
        // and back.
        prefs->SetFloat("tiny", 1e-38f);
        prefs->SetString("ITEM", "23,1,100/|24,5,-1/|");
        prefs->SetString(hostile, hostile);
        prefs->SetString(withNul, withNul);
        prefs->SetString("unicode", "Spieler \xC3\xBC \xE2\x9C\x93");
        prefs->SetString("empty", "");
        EXPECT_TRUE(prefs->HasUnsavedChanges());
        EXPECT_TRUE(prefs->Save());
        EXPECT_FALSE(prefs->HasUnsavedChanges());
    }
    auto prefs = Open();
    EXPECT_EQ(prefs->GetInt("min"), -2147483647 - 1);
    EXPECT_EQ(prefs->GetInt("max"), 2147483647);
    EXPECT_EQ(prefs->GetFloat("third"), 1.f / 3.f);
    EXPECT_EQ(prefs->GetFloat("tiny"), 1e-38f);
    EXPECT_EQ(prefs->GetString("ITEM"), "23,1,100/|24,5,-1/|");
    EXPECT_EQ(prefs->GetString(hostile), hostile);
    EXPECT_EQ(prefs->GetString(withNul), withNul);
    // Were keys cut at the zero byte, "a\0b" would have come back as "a".
    EXPECT_FALSE(prefs->HasKey("a"));
    EXPECT_EQ(prefs->GetString("unicode"), "Spieler \xC3\xBC \xE2\x9C\x93");
    EXPECT_TRUE(prefs->HasKey("empty"));
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PreferencesTest, UnsavedChangesAreGoneAfterReopen) {
    {
        auto prefs = Open();
        prefs->SetInt("kept", 1);
        prefs->SetString("deleted later", "x");
        prefs->SetInt("retyped", 3);
        ASSERT_TRUE(prefs->Save());
        // One change of each kind is left unsaved: overwrite, add, delete and change of type.
        // Closing the store must not write them.
        prefs->SetInt("kept", 2);
        prefs->SetInt("new", 9);
        prefs->DeleteKey("deleted later");
        prefs->SetString("retyped", "three");
    }
    {
        auto prefs = Open();
        EXPECT_EQ(prefs->GetInt("kept"), 1);
        EXPECT_FALSE(prefs->HasKey("new"));
        EXPECT_EQ(prefs->GetString("deleted later"), "x");
        EXPECT_EQ(prefs->GetInt("retyped"), 3);
        // Now save the same kinds of change and see them stick.
        prefs->DeleteKey("deleted later");
        prefs->SetString("retyped", "three");
        ASSERT_TRUE(prefs->Save());
    }
    auto prefs = Open();
    EXPECT_FALSE(prefs->HasKey("deleted later"));
    EXPECT_EQ(prefs->GetInt("retyped", -1), -1);
    EXPECT_EQ(prefs->GetString("retyped"), "three");
}

TEST_F(PreferencesTest, DeleteAllThenSetSavesOnlyTheNewKeys) {
    {
        auto prefs = Open();
        // Every key gets 1, so the coins should read 1 + 1 = 2 at the end.
        for (const char* key : {"ITEM", "EQUIP", "HOTBAR", "DONATE_COINS"}) prefs->SetInt(key, 1);
        ASSERT_TRUE(prefs->Save());
        // The one-time wipe: keep the coins, drop the rest.
        int coins = prefs->GetInt("DONATE_COINS");
        prefs->DeleteAll();
        // These keys are set after the wipe and before the save, so the save has to clear the old
        // rows first and then write them, or they would be lost too.
        prefs->SetInt("DONATE_COINS", coins + 1);
        prefs->SetString("wipeddd", "1.2");
        {
            auto other = Open(); // a wipe not yet saved is not in the file
            EXPECT_TRUE(other->HasKey("ITEM"));
        }
        ASSERT_TRUE(prefs->Save());
    }
    auto prefs = Open();
    EXPECT_FALSE(prefs->HasKey("ITEM"));
    EXPECT_FALSE(prefs->HasKey("HOTBAR"));
    EXPECT_EQ(prefs->GetInt("DONATE_COINS"), 2);
    EXPECT_EQ(prefs->GetString("wipeddd"), "1.2");
}

TEST_F(PreferencesTest, DamagedFileIsSetAsideAndTheStoreStartsEmpty) {
    fs::create_directories(file.parent_path());
    // Overwrites the whole file with text that lacks the SQLite header, so it cannot be opened as
    // a database.
    auto writeGarbage = [&] {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 200; ++i) out << "this is not a database \x01\x02\x03 ";
    };
    writeGarbage();
    {
        auto prefs = Open();
        // The capture is not cleared in this test, so the count adds up: 1 after the first damage,
        // still 1 after a clean open, 2 after the second damage.
        EXPECT_EQ(ErrorCount(), 1);
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_NE(capture.Lines()[0].text.find("is damaged"), std::string::npos) << capture.Lines()[0].text;
        EXPECT_NE(capture.Lines()[0].text.find("prefs.db.damaged"), std::string::npos);
        EXPECT_TRUE(fs::exists(file.string() + ".damaged"));
        EXPECT_FALSE(prefs->HasKey("anything"));
        prefs->SetInt("fresh", 1);
        EXPECT_TRUE(prefs->Save());
    }
    {
        auto prefs = Open(); // the new store is sound
        EXPECT_EQ(prefs->GetInt("fresh"), 1);
        EXPECT_EQ(ErrorCount(), 1);
    }
    writeGarbage(); // damaged again: the first set-aside copy is kept
    auto prefs = Open();
    EXPECT_EQ(ErrorCount(), 2);
    EXPECT_TRUE(fs::exists(file.string() + ".damaged"));
    // The second copy takes a numbered name instead of replacing the first, so neither damaged
    // file is lost.
    EXPECT_TRUE(fs::exists(file.string() + ".damaged.1"));
    EXPECT_FALSE(prefs->HasKey("fresh"));
}

TEST_F(PreferencesTest, FileThatCannotBeOpenedFallsBackToMemory) {
    fs::create_directories(file); // a directory where the file should be
    auto prefs = Open();
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(capture.Lines()[0].text.find("cannot be opened"), std::string::npos) << capture.Lines()[0].text;
    EXPECT_TRUE(fs::is_directory(file)); // not moved: it is not ours
    // An empty path is how a caller can tell that the store has no file behind it.
    EXPECT_TRUE(prefs->FilePath().empty());
    prefs->SetInt("still", 4);
    EXPECT_EQ(prefs->GetInt("still"), 4);
    EXPECT_FALSE(prefs->Save()); // nothing reached storage, and it says so
}

TEST_F(PreferencesTest, UnreadableEntriesAreDroppedAndTheRestKept) {
    {
        auto prefs = Open();
        prefs->SetInt("good", 1);
        ASSERT_TRUE(prefs->Save());
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // Kind 0 is an int and 1 a float. 99999999999 does not fit 32 bits, and 4294967296 is
        // 2^32, which would turn into the valid kind 0 if it were cut to 32 bits before being
        // checked.
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO prefs VALUES ('int as text', 0, 'abc');"
                               "INSERT INTO prefs VALUES ('too big', 0, 99999999999);"
                               "INSERT INTO prefs VALUES ('null float', 1, NULL);"
                               "INSERT INTO prefs VALUES ('odd kind', 7, 1);"
                               "INSERT INTO prefs VALUES ('kind 2^32', 4294967296, 1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    {
        auto prefs = Open();
        EXPECT_EQ(prefs->GetInt("good"), 1);
        for (const char* key : {"int as text", "too big", "null float", "odd kind", "kind 2^32"}) {
            EXPECT_FALSE(prefs->HasKey(key)) << key;
            // One line for each dropped key, naming it in quotes; none of them is an error, as the
            // count below shows.
            EXPECT_EQ(capture.Count(std::string("\"") + key + "\""), 1) << key;
        }
        EXPECT_EQ(ErrorCount(), 0);
        // No value was changed since loading, yet this save must still remove the bad rows, or the
        // next open would report them again.
        EXPECT_TRUE(prefs->Save()); // cleans them out of the file
    }
    capture.Clear();
    auto prefs = Open();
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(prefs->GetInt("good"), 1);
}

// Stores whose table was made by another version of the game or by hand.
class ForeignTableTest : public PreferencesTest {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is still
    // recorded. The connection is closed before the store opens the same file.
    void MakeTable(const std::string& sql) {
        fs::create_directories(file.parent_path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
};

TEST_F(ForeignTableTest, WithoutAUniqueKeyAnUnreadableTwinNeverCostsTheReadableValue) {
    // Kind 2 is a string. The bad row comes first for coins and last for nickname, so neither
    // "first row wins" nor "last row wins" would pass.
    MakeTable("CREATE TABLE prefs (key TEXT, kind INTEGER, value);"
              "INSERT INTO prefs VALUES ('coins', 0, 'abc');"
              "INSERT INTO prefs VALUES ('coins', 0, 42);"
              "INSERT INTO prefs VALUES ('nickname', 2, 'Ann');"
              "INSERT INTO prefs VALUES ('nickname', 0, 'x');");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        capture.Clear();
        auto prefs = Open();
        EXPECT_EQ(prefs->GetInt("coins"), 42);
        EXPECT_EQ(prefs->GetString("nickname"), "Ann");
        // The first save cleans the unreadable twins out: later loads have nothing to warn about.
        EXPECT_EQ(capture.Count("unreadable"), round == 0 ? 2 : 0);
        prefs->SetInt("round", round);
        // The first two saves leave coins alone. This one changes it in a table without a unique
        // key, where SQLite sees no conflict and a plain insert or replace would add a second row
        // beside the 42.
        if (round == 2) prefs->SetInt("coins", 43);
        ASSERT_TRUE(prefs->Save());
    }
    auto prefs = Open();
    EXPECT_EQ(prefs->GetInt("coins"), 43);
    EXPECT_EQ(prefs->GetInt("round"), 2);
}

// SQLite converts stored values to suit the column's declared type: in a REAL column the int 7
// becomes 7.0, in a TEXT column '7'. The kind column still says what was meant, so each value must
// load as its own type and without a warning.
TEST_F(ForeignTableTest, AValueColumnOfAnotherTypeKeepsEveryKind) {
    for (const char* column : {"REAL", "TEXT", "INTEGER", "NUMERIC"}) {
        SCOPED_TRACE(column);
        // Each column type needs a new file, because CREATE TABLE fails if prefs is already there.
        fs::remove_all(dir);
        MakeTable(std::string("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value ") +
                  column + ");");
        {
            auto prefs = Open();
            prefs->SetInt("coins", 7);
            prefs->SetInt("lowest", INT_MIN);
            prefs->SetFloat("sensitivity", 2.5f);
            prefs->SetFloat("third", 1.f / 3.f);
            prefs->SetString("nickname", "Ann");
            ASSERT_TRUE(prefs->Save());
        }
        // The first pass reads what the original save wrote; its own save then touches the file,
        // so the second pass shows that a load and save cycle does not wear the values down.
        for (int reopen = 0; reopen < 2; ++reopen) {
            auto prefs = Open();
            EXPECT_EQ(prefs->GetInt("coins", -1), 7);
            EXPECT_EQ(prefs->GetInt("lowest"), INT_MIN);
            EXPECT_EQ(prefs->GetFloat("sensitivity"), 2.5f);
            EXPECT_EQ(prefs->GetFloat("third"), 1.f / 3.f);
            EXPECT_EQ(prefs->GetString("nickname"), "Ann");
            EXPECT_EQ(capture.Count("unreadable"), 0);
            prefs->SetInt("touched", reopen);
            ASSERT_TRUE(prefs->Save());
        }
    }
}

TEST_F(PreferencesTest, FailedSaveKeepsChangesForTheNextSave) {
    auto prefs = Open();
    prefs->SetInt("a", 1);
    ASSERT_TRUE(prefs->Save());

    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &blocker), SQLITE_OK);
    // An exclusive transaction on a second connection keeps the store from writing until it is
    // rolled back.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    prefs->SetInt("a", 2);
    // The wipe has to outlive the failed save along with b. If only b were kept for the retry, the
    // a = 1 already in the file would come back.
    prefs->DeleteAll();
    prefs->SetInt("b", 3);
    EXPECT_FALSE(prefs->Save());
    EXPECT_EQ(ErrorCount(), 1);
    EXPECT_TRUE(prefs->HasUnsavedChanges());
    EXPECT_EQ(prefs->GetInt("b"), 3);
    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);

    EXPECT_TRUE(prefs->Save());
    // Closes the first store so that the next one reads the file and shares nothing with it.
    prefs.reset();
    auto reopened = Open();
    EXPECT_FALSE(reopened->HasKey("a"));
    EXPECT_EQ(reopened->GetInt("b"), 3);
}

// A child process saves numbered states over and over and is killed at an arbitrary moment.
// Each state sets every key to its number and adds or deletes one more key; the store must
// always come back as exactly one whole state: the last one the child reported saved, or the
// one it was saving when killed.
TEST_F(PreferencesTest, KilledMidSaveLeavesTheLastOrNextState) {
    constexpr int kKeys = 40;
    // Makes each state bigger, so a save takes longer and a kill is more likely to land inside it.
    const std::string padding(2000, '#');
    int known = 0; // the state the store holds now
    int hotJournals = 0;
    for (int round = 0; round < 12; ++round) {
        // The child reports each saved number through this pipe. The parent must close its own
        // copy of the write end, or the read loop after the child's death would never see the end
        // of the data.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves only through _exit, which skips destructors and the test framework; a
        // normal return would run TearDown and delete the directory the parent is still using.
        if (child == 0) {
            ::close(fds[0]);
            Log childLog("child");
            childLog.SetConsole(false);
            auto prefs = Preferences::OpenFile(file, childLog);
            // Numbering goes on from the state in the file. The bound is far more than the child
            // can save before it is killed.
            for (int n = known + 1; n < known + 100000; ++n) {
                for (int k = 0; k < kKeys; ++k) prefs->SetInt("k" + std::to_string(k), n);
                prefs->SetString("text", std::to_string(n) + padding);
                // The extra key exists only in odd states, so two mixed states would show up as a
                // wrong presence of "odd".
                if (n % 2) prefs->SetInt("odd", n);
                else prefs->DeleteKey("odd");
                if (!prefs->Save()) ::_exit(2);
                // Sent only after Save has succeeded, so a reported number is certainly in the
                // file. A kill between the two leaves the file one state ahead of the reports.
                if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        // Let the child finish one save of this round first, so a slow machine still makes progress.
        int reported = known, n = 0;
        // Blocks until the first save is reported; if the child ends early it returns 0 and
        // reported stays at known. The pause after it varies by round from 1 ms to under 16 ms,
        // for example 8919 microseconds in round 1, to move the kill around.
        if (::read(fds[0], &n, sizeof n) == sizeof n) reported = n;
        ::usleep(static_cast<useconds_t>(1000 + (round * 7919) % 15000));
        ::kill(child, SIGKILL);
        // SQLite keeps its rollback journal beside the database during a transaction. This has to
        // be looked at before the store is opened again, since opening and reading rolls the
        // transaction back and removes the journal.
        if (fs::exists(file.string() + "-journal")) ++hotJournals;
        int status = 0;
        ::waitpid(child, &status, 0);
        // The exit codes 2 and 3 would mean a failed save or a failed report. Reports still
        // waiting in the pipe are read after this, once no more can arrive.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
        while (::read(fds[0], &n, sizeof n) == sizeof n) reported = n;
        ::close(fds[0]);

        auto prefs = Open();
        ASSERT_EQ(ErrorCount(), 0) << capture.Lines().front().text;
        const int state = prefs->GetInt("k0", 0);
        // If 7 was the last report, the file may hold 7, or 8 when that save finished but was not
        // reported.
        ASSERT_TRUE(state == reported || state == reported + 1)
            << "round " << round << ": state " << state << ", last reported " << reported;
        for (int k = 0; k < kKeys; ++k) ASSERT_EQ(prefs->GetInt("k" + std::to_string(k)), state) << k;
        if (state > 0) {
            ASSERT_EQ(prefs->GetString("text"), std::to_string(state) + padding);
        }
        ASSERT_EQ(prefs->HasKey("odd"), state % 2 == 1);
        if (state % 2) {
            ASSERT_EQ(prefs->GetInt("odd"), state);
        }
        known = state;
    }
    // The child got through many saves, and some kills left a transaction half written.
    EXPECT_GE(known, 12);
    // Without a single leftover journal, no kill would have struck during a transaction and the
    // test would have shown nothing about recovery.
    EXPECT_GT(hotJournals, 0);
}

TEST_F(PreferencesTest, CreatesTheDataDirectory) {
    // Confirms that the fixture left the directory missing, so the file found below proves that
    // the store made it.
    ASSERT_FALSE(fs::exists(file.parent_path()));
    auto prefs = Open();
    prefs->SetInt("x", 1);
    EXPECT_TRUE(prefs->Save());
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(capture.Lines().empty());
}

} // namespace ew
