#include "services/backend/BackendStore.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace ew::services {

namespace {

// Runs at each open. An existing table is left as it is, so a column added here does not reach
// databases already made. UNIQUE on player_id makes SQLite refuse a second device with the same
// player id.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players(
  device_id TEXT PRIMARY KEY NOT NULL,
  player_id TEXT NOT NULL UNIQUE,
  device_model TEXT NOT NULL DEFAULT '',
  os TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  last_login_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS title_data(
  key TEXT PRIMARY KEY NOT NULL,
  value TEXT NOT NULL);
)";

// A statement finalised when it goes out of scope; values are always bound, never spliced.
class Statement {
public:
    // A statement that fails to prepare stays null; Bind then does nothing and Step reports
    // SQLITE_ERROR, so callers can chain the calls and check once at the end.
    Statement(sqlite3* db, const char* sql) : m_Db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_Stmt, nullptr) != SQLITE_OK) m_Stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_Stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_Stmt != nullptr; }
    Statement& Bind(const std::string& text) {
        // Parameters count from 1, hence the increment first. SQLITE_TRANSIENT makes SQLite copy
        // the text, so the caller's string need not outlive the call.
        if (m_Stmt) sqlite3_bind_text(m_Stmt, ++m_Index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(std::int64_t number) {
        if (m_Stmt) sqlite3_bind_int64(m_Stmt, ++m_Index, number);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return m_Stmt ? sqlite3_step(m_Stmt) : SQLITE_ERROR; }
    bool Run() { return Step() == SQLITE_DONE; }

    // The column as text when it is stored as text.
    std::optional<std::string> Text(int column) const {
        // Call only after Step gave SQLITE_ROW. The type is read first because sqlite3_column_text
        // may convert the value. A TEXT column can still hold a blob, which gives nullopt here.
        if (sqlite3_column_type(m_Stmt, column) != SQLITE_TEXT) return std::nullopt;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_Stmt, column));
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_Stmt, column)));
    }
    std::string Error() const { return sqlite3_errmsg(m_Db); }

private:
    sqlite3* m_Db;
    sqlite3_stmt* m_Stmt = nullptr;
    int m_Index = 0;
};

} // namespace

struct BackendStore::Database {
    sqlite3* db = nullptr;
    // A failed open usually still leaves a handle that must be closed; closing null does nothing.
    ~Database() { sqlite3_close(db); }
};

BackendStore::BackendStore(std::unique_ptr<Database> db) : m_Db(std::move(db)) {}
BackendStore::~BackendStore() = default;

std::unique_ptr<BackendStore> BackendStore::Open(const std::filesystem::path& path, std::string& error) {
    auto database = std::make_unique<Database>();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &database->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        error = database->db ? sqlite3_errmsg(database->db) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_extended_result_codes(database->db, 1);
    // Another process (a second server on the same file) may hold the lock for a moment.
    sqlite3_busy_timeout(database->db, 2000);
    // A write-ahead log makes each login one synced append instead of a rewritten journal; a
    // crash still never leaves a half-written store.
    char* message = nullptr;
    if (sqlite3_exec(database->db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, &message) !=
            SQLITE_OK ||
        sqlite3_exec(database->db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : sqlite3_errmsg(database->db);
        sqlite3_free(message);
        return nullptr;
    }
    return std::unique_ptr<BackendStore>(new BackendStore(std::move(database)));
}

std::unique_ptr<BackendStore> BackendStore::OpenInMemory(std::string& error) { return Open(":memory:", error); }

// nullopt means an unknown device when `error` is untouched and a failure when it is set, so pass
// it in empty and test it before treating the device as new.
std::optional<std::string> BackendStore::FindPlayer(const std::string& deviceId, std::string& error) {
    Statement find(m_Db->db, "SELECT player_id FROM players WHERE device_id = ?");
    const int rc = find.Bind(deviceId).Step();
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        error = find.Error();
        return std::nullopt;
    }
    auto playerId = find.Text(0);
    if (!playerId || playerId->empty()) {
        error = "the stored player id of this device is not a text";
        return std::nullopt;
    }
    return playerId;
}

// False also covers a failed query, so check `error` before using the id.
bool BackendStore::PlayerIdTaken(const std::string& playerId, std::string& error) {
    Statement find(m_Db->db, "SELECT 1 FROM players WHERE player_id = ?");
    const int rc = find.Bind(playerId).Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) error = find.Error();
    return rc == SQLITE_ROW;
}

// A plain INSERT: a known device or a taken player id breaks a constraint and returns false, with
// the old row unchanged. `now` is bound twice, as creation and last login time.
bool BackendStore::AddPlayer(const std::string& deviceId, const std::string& playerId,
                             const std::string& deviceModel, const std::string& os, std::int64_t now,
                             std::string& error) {
    Statement add(m_Db->db,
                  "INSERT INTO players(device_id, player_id, device_model, os, created_at, last_login_at) "
                  "VALUES (?, ?, ?, ?, ?, ?)");
    if (!add.Bind(deviceId).Bind(playerId).Bind(deviceModel).Bind(os).Bind(now).Bind(now).Run()) {
        error = add.Error();
        return false;
    }
    return true;
}

// An UPDATE that matches no row still ends in SQLITE_DONE, so an unknown device returns true; find
// the player first.
bool BackendStore::TouchPlayer(const std::string& deviceId, const std::string& deviceModel, const std::string& os,
                               std::int64_t now, std::string& error) {
    Statement touch(m_Db->db, "UPDATE players SET device_model = ?, os = ?, last_login_at = ? WHERE device_id = ?");
    if (!touch.Bind(deviceModel).Bind(os).Bind(now).Bind(deviceId).Run()) {
        error = touch.Error();
        return false;
    }
    return true;
}

// An empty `keys` asks for everything. Keys not stored are left out of the map without an error,
// those whose value is not text go to `skipped`, and a failed query discards what was read so far.
std::optional<std::map<std::string, std::string>> BackendStore::TitleData(const std::vector<std::string>& keys,
                                                                          std::vector<std::string>& skipped,
                                                                          std::string& error) {
    std::map<std::string, std::string> data;
    auto read = [&](Statement& select) {
        for (;;) {
            const int rc = select.Step();
            if (rc == SQLITE_DONE) return true;
            if (rc != SQLITE_ROW) {
                error = select.Error();
                return false;
            }
            auto key = select.Text(0);
            auto value = select.Text(1);
            if (!key) continue; // a key that is not text cannot have been asked for by name
            if (!value) {
                skipped.push_back(*key);
                continue;
            }
            data[*key] = *value;
        }
    };
    if (keys.empty()) {
        Statement all(m_Db->db, "SELECT key, value FROM title_data ORDER BY key");
        if (!read(all)) return std::nullopt;
        return data;
    }
    for (const std::string& key : keys) {
        Statement one(m_Db->db, "SELECT key, value FROM title_data WHERE key = ?");
        one.Bind(key);
        if (!read(one)) return std::nullopt;
    }
    return data;
}

// excluded.value is the value the insert tried to add, so setting "a" to "1" and then to "2"
// leaves one row holding "2".
bool BackendStore::SetTitleData(const std::string& key, const std::string& value, std::string& error) {
    Statement set(m_Db->db,
                  "INSERT INTO title_data(key, value) VALUES (?, ?) "
                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!set.Bind(key).Bind(value).Run()) {
        error = set.Error();
        return false;
    }
    return true;
}

// A failed query returns false too, with `error` set. A row whose value is not text counts as
// present here, though TitleData skips it.
bool BackendStore::HasTitleData(const std::string& key, std::string& error) {
    Statement find(m_Db->db, "SELECT 1 FROM title_data WHERE key = ?");
    const int rc = find.Bind(key).Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) error = find.Error();
    return rc == SQLITE_ROW;
}

} // namespace ew::services
