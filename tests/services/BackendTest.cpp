// The game backend through its JSON interface, in this process: login, title data and bad input.
#include "BackendFixture.h"

#include "services/backend/BackendStore.h"

#include <sqlite3.h>

#include <filesystem>

namespace ew::testkit {
namespace {

using services::BackendErrorCode;

// GoogleTest builds a new fixture for each test, so every test starts with its own backend. The
// backend is declared before the client because the client is made from it, and so the client is
// destroyed first.
struct BackendTest : BackendFixture {
    BackendTest() : backend(services::EmbeddedBackend::Create(log, Settings())), client(backend->CreateClient()) {}
    std::unique_ptr<services::EmbeddedBackend> backend;
    std::unique_ptr<services::BackendClient> client;
};

// The first login calls the client directly instead of using LogIn, because LogIn polls and would
// hide the state between sending and answering.
TEST_F(BackendTest, FreshDeviceGetsAPlayerAndAKnownOneTheSameBack) {
    std::optional<services::BackendResult<services::LoginAnswer>> early;
    client->LoginWithDevice(Device("a1b2c3d4e5f60718"), [&](const auto& r) { early = r; });
    EXPECT_FALSE(early) << "answers come with Poll, never inside the call";
    // Pending counts requests still waiting for their answer: 1 here before any Poll, and 0 again
    // once the callback has run.
    EXPECT_EQ(client->Pending(), 1);
    WaitFor(*client, [&] { return early.has_value(); });
    ASSERT_TRUE(early && *early) << early->error.message;
    const services::LoginAnswer first = *early->value;
    EXPECT_TRUE(services::IsPlayerId(first.playerId)) << first.playerId;
    EXPECT_TRUE(first.newlyCreated);
    // A ticket lasts a day from the login: 1'800'000'000 + 86'400 = 1'800'086'400.
    EXPECT_EQ(first.ticketExpiresAt, kStartTime + 24 * 60 * 60);
    EXPECT_TRUE(client->IsLoggedIn());
    EXPECT_EQ(client->PlayerId(), first.playerId);
    EXPECT_EQ(client->Ticket(), first.ticket);
    EXPECT_EQ(client->Pending(), 0);

    // Moving the clock a minute shows that a repeated login gets an expiry counted from that
    // login, here 1'800'086'460, and not the first one again.
    now += 60;
    const auto again = LogIn(*client, Device("a1b2c3d4e5f60718"));
    ASSERT_TRUE(again) << again.error.message;
    EXPECT_EQ(again.value->playerId, first.playerId);
    EXPECT_FALSE(again.value->newlyCreated);
    EXPECT_EQ(again.value->ticketExpiresAt, kStartTime + 60 + 24 * 60 * 60);

    // The temporary client lives until the end of the full expression, which covers the whole wait
    // inside LogIn. Using a second client leaves the login state of the fixture's client alone.
    const auto other = LogIn(*backend->CreateClient(), Device("ffeeddccbbaa9988"));
    ASSERT_TRUE(other) << other.error.message;
    EXPECT_NE(other.value->playerId, first.playerId);
    EXPECT_TRUE(captured.Contains("Backend login: player " + first.playerId + " (new)"));
}

TEST_F(BackendTest, UnknownDeviceWithoutCreateAccountIsNotFound) {
    auto login = Device("0011223344556677");
    // Device leaves this flag at its default, under which the other tests get new players.
    // Switched off, an unknown id has to fail and must not leave the client logged in.
    login.createAccount = false;
    const auto result = LogIn(*client, login);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error.code, BackendErrorCode::AccountNotFound);
    EXPECT_FALSE(client->IsLoggedIn());
}

TEST_F(BackendTest, DeviceIdsAreValuesNeverSql) {
    const auto plain = LogIn(*client, Device("device-1"));
    // The hostile ids are written without spaces because an id with a space is refused as a bad
    // request. These have to pass that check to reach the store, where each must become an
    // ordinary new device.
    const auto sneaky = LogIn(*client, Device("x'OR'1'='1"));
    const auto sneakier = LogIn(*client, Device("device-1';DELETE-FROM-players;--"));
    ASSERT_TRUE(plain && sneaky && sneakier);
    EXPECT_TRUE(sneaky.value->newlyCreated);
    EXPECT_TRUE(sneakier.value->newlyCreated);
    EXPECT_NE(sneaky.value->playerId, plain.value->playerId);
    // Finding the first player again under the same id shows that its row survived the DELETE text
    // and was not matched by the quoted OR condition.
    const auto back = LogIn(*client, Device("device-1"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value->playerId, plain.value->playerId);
    EXPECT_FALSE(back.value->newlyCreated);
}

TEST_F(BackendTest, TitleDataPublishesVersion) {
    // Nothing has been published yet, so the value 1 is what a new store starts with.
    auto version = Titles(*client, {"version"});
    ASSERT_TRUE(version) << version.error.message;
    EXPECT_EQ(version.value->values, (std::map<std::string, std::string>{{"version", "1"}}));

    ASSERT_TRUE(backend->Backend().PublishTitleData("version", "7"));
    ASSERT_TRUE(backend->Backend().PublishTitleData("motd", "Welcome"));
    // A key with no value is left out of the answer and is not an error, so a caller has to look
    // for each key it asked for.
    version = Titles(*client, {"version", "absent"});
    ASSERT_TRUE(version);
    EXPECT_EQ(version.value->values, (std::map<std::string, std::string>{{"version", "7"}}));
    // An empty key list asks for everything published, not for nothing.
    const auto all = Titles(*client, {});
    ASSERT_TRUE(all);
    EXPECT_EQ(all.value->values, (std::map<std::string, std::string>{{"motd", "Welcome"}, {"version", "7"}}));
}

TEST_F(BackendTest, BadRequestsAreAnsweredWithErrors) {
    // One byte over the limit, the smallest body that has to be refused for its size.
    const std::string big(services::kMaxRequestBytes + 1, ' ');
    struct Case {
        const char* what;
        std::string route, body;
        int status;
        std::string error;
    };
    const std::string login = services::kLoginRoute, titles = services::kTitleDataRoute;
    // Most cases spoil one thing in an otherwise plausible body, so that the named fault is what
    // gets refused. In the raw strings a backslash followed by n reaches the backend as a JSON
    // escape, so the model contains a line break only after parsing. A well-formed id can still be
    // too long: 129 characters are refused.
    const std::vector<Case> cases = {
        {"not json", login, "{\"deviceId\":", 400, "BadRequest"},
        {"empty body", login, "", 400, "BadRequest"},
        {"an array", login, "[1,2]", 400, "BadRequest"},
        {"no device id", login, R"({"titleId":"EMBERWILD"})", 400, "BadRequest"},
        {"no title id", login, R"({"deviceId":"abc"})", 400, "BadRequest"},
        {"number device id", login, R"({"titleId":"EMBERWILD","deviceId":42})", 400, "BadRequest"},
        {"empty device id", login, R"({"titleId":"EMBERWILD","deviceId":""})", 400, "BadRequest"},
        {"device id with a space", login, R"({"titleId":"EMBERWILD","deviceId":"a b"})", 400, "BadRequest"},
        {"device id too long", login, R"({"titleId":"EMBERWILD","deviceId":")" + std::string(129, 'a') + "\"}", 400,
         "BadRequest"},
        {"control character in model", login, R"({"titleId":"EMBERWILD","deviceId":"abc","deviceModel":"a\nb"})",
         400, "BadRequest"},
        {"create account not a bool", login, R"({"titleId":"EMBERWILD","deviceId":"abc","createAccount":"yes"})",
         400, "BadRequest"},
        {"another game", login, R"({"titleId":"OTHER","deviceId":"abc","createAccount":true})", 400,
         "InvalidTitleId"},
        {"too large", login, big, 400, "BadRequest"},
        {"keys not a list", titles, R"({"keys":"version"})", 400, "BadRequest"},
        {"a key not a string", titles, R"({"keys":["version",3]})", 400, "BadRequest"},
        {"an empty key", titles, R"({"keys":[""]})", 400, "BadRequest"},
        {"unknown route", "/v1/nothing", "{}", 404, "NotFound"},
    };
    for (const Case& c : cases) {
        // The request goes straight to the API, so the broken body arrives exactly as written,
        // with no client in between to build or encode it.
        const services::HttpAnswer answer = backend->Api().Handle(c.route, c.body);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        // The login decoder also serves for the title data and unknown routes, because errors have
        // the same shape on all of them and only the error part is compared.
        const auto decoded = services::DecodeLoginAnswer(answer);
        ASSERT_FALSE(decoded) << c.what;
        EXPECT_EQ(services::BackendErrorName(decoded.error.code), c.error) << c.what;
        EXPECT_FALSE(decoded.error.message.empty()) << c.what;
    }
    std::string many = R"({"keys":[)";
    // The first pass adds "k0" without a comma and the later ones add a comma first, ending with
    // "k32". That makes 33 well-formed, distinct keys, so the refusal is about their number and
    // not about any single key.
    for (int i = 0; i < 33; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\"";
    EXPECT_EQ(backend->Api().Handle(titles, many + "]}").status, 400);

    const auto fine = LogIn(*client, Device("abc"));
    EXPECT_TRUE(fine) << "the backend still answers after bad requests: " << fine.error.message;
}

TEST_F(BackendTest, MalformedAnswersAreBadAnswersForTheClient) {
    // In order: no JSON, no fields, a missing expiry, a player id of the wrong form, a player id
    // that is a number, an error status with a body that is not JSON, and an error name the client
    // does not know. All must become BadAnswer, so an unknown name is never passed on as if it
    // were a known error.
    const std::vector<services::HttpAnswer> answers = {
        {200, "not json"},
        {200, "{}"},
        {200, R"({"playerId":"0123456789ABCDEF","ticket":"t"})"},
        {200, R"({"playerId":"../../x","ticket":"t","ticketExpiresAt":1})"},
        {200, R"({"playerId":7,"ticket":"t","ticketExpiresAt":1})"},
        {500, "<html>oops</html>"},
        {418, R"({"error":"Teapot"})"},
    };
    for (const auto& a : answers) {
        const auto decoded = services::DecodeLoginAnswer(a);
        ASSERT_FALSE(decoded) << a.body;
        EXPECT_EQ(decoded.error.code, BackendErrorCode::BadAnswer) << a.body;
    }
    // Title data has to be an object whose values are strings. A number is not converted to text,
    // and a list is refused even when it is empty.
    EXPECT_FALSE(services::DecodeTitleDataAnswer({200, R"({"data":{"version":3}})"}));
    EXPECT_FALSE(services::DecodeTitleDataAnswer({200, R"({"data":[]})"}));
}

// A store file read back is outside input too.
struct BackendFileTest : BackendFixture {
    BackendFileTest()
        : path(std::filesystem::temp_directory_path() /
               ("emberwild-backend-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db")) {
        // A run that was cut short may have left its file behind, and its players would make a
        // device that should be new look known.
        std::filesystem::remove(path);
    }
    ~BackendFileTest() override { std::filesystem::remove(path); }

    std::unique_ptr<services::EmbeddedBackend> Open() {
        std::string error;
        auto store = services::BackendStore::Open(path, error);
        EXPECT_TRUE(store) << error;
        if (!store) return nullptr;
        // Each call takes a new random ticket key, so the file is what carries state from one
        // opened backend to the next.
        return std::make_unique<services::EmbeddedBackend>(log, std::move(store), services::TicketKey::Random(),
                                                           Settings());
    }

    // Changes the file through a separate SQLite connection, past the store's own checks.
    // ASSERT_EQ needs a void function and returns only from this helper, so a failed open does not
    // by itself stop the calling test. The error text is read before the close because it belongs
    // to the open handle.
    void Sql(const std::string& statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    std::filesystem::path path;
};

TEST_F(BackendFileTest, PlayersOutliveTheProcess) {
    std::string playerId;
    {
        // The inner block destroys the first backend before the file is opened again, so the
        // second one can know the player only from disk. The id is copied out because the answer
        // ends with the block.
        auto backend = Open();
        const auto first = LogIn(*backend->CreateClient(), Device("persisted-device"));
        ASSERT_TRUE(first);
        playerId = first.value->playerId;
        ASSERT_TRUE(backend->Backend().PublishTitleData("version", "4"));
    }
    auto backend = Open();
    auto client = backend->CreateClient();
    const auto again = LogIn(*client, Device("persisted-device"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value->playerId, playerId);
    EXPECT_FALSE(again.value->newlyCreated);
    const auto version = Titles(*client, {"version"});
    ASSERT_TRUE(version);
    EXPECT_EQ(version.value->values.at("version"), "4") << "a published version is not reset to the default";
}

TEST_F(BackendFileTest, DamagedRowsAreErrorsNotCrashes) {
    // The returned backend is a temporary and is gone at the end of this statement, before Sql
    // opens the same file.
    Open(); // creates the tables
    // SQLite keeps a blob as a blob even in a text column, so x'00ff' and x'0102' come back with
    // the wrong type, while the long-device row has the right type but no valid player id. The
    // version row needs OR REPLACE because a new store already has one. The motd row is sound and
    // must still be served.
    Sql("INSERT INTO players VALUES ('blob-device', x'00ff', '', '', 0, 0);"
        "INSERT INTO players VALUES ('long-device', 'not a player id at all', '', '', 0, 0);"
        "INSERT OR REPLACE INTO title_data VALUES ('version', x'0102');"
        "INSERT INTO title_data VALUES ('motd', 'hello');");
    auto backend = Open();
    auto client = backend->CreateClient();
    for (const char* device : {"blob-device", "long-device"}) {
        const auto login = LogIn(*client, Device(device));
        ASSERT_FALSE(login) << device;
        EXPECT_EQ(login.error.code, BackendErrorCode::StoreFailure) << device;
    }
    // Two failed logins and one entry of each message: the wrong type and the malformed text are
    // caught by different checks, and neither is logged twice.
    EXPECT_EQ(captured.Count("Backend store: the player id stored for a device is malformed"), 1);
    EXPECT_EQ(captured.Count("Backend store: cannot look a device up"), 1);
    const auto titles = Titles(*client, {});
    ASSERT_TRUE(titles) << titles.error.message;
    // Unlike a damaged player row, which fails its login, a damaged title value costs only its own
    // key: version is missing, motd remains.
    EXPECT_EQ(titles.value->values, (std::map<std::string, std::string>{{"motd", "hello"}}));
    EXPECT_TRUE(captured.Contains(LogLevel::Warning, "Backend store: title data \"version\" is not a text; left out"));
    EXPECT_TRUE(LogIn(*client, Device("good-device"))) << "other devices still log in";
}

} // namespace
} // namespace ew::testkit
