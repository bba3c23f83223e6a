/*
 * Keeps typed key-value settings in memory and saves them to an SQLite file on request. Opening
 * loads every readable row into m_Values, and reads are answered from there without touching the
 * file. Changes go to m_Values at once and are also queued in m_Pending, with m_ClearPending
 * standing for a wipe that comes before them. Save writes the queue in one transaction and empties
 * it only after the commit. A file that cannot be opened or loaded is moved aside for a new one,
 * and if that fails too the store lives in memory only.
 */
#include "engine/prefs/Preferences.h"

#include "engine/base/Log.h"
#include "engine/base/NumberText.h"

#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <set>
#include <system_error>
#include <vector>

namespace ew {

namespace {

// These numbers are written to the kind column, so changing one makes rows in existing files read
// as another type.
enum Kind : int { kInt = 0, kFloat = 1, kText = 2 };

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

} // namespace

// One open SQLite file with the statements the store runs.
struct Preferences::Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* clear = nullptr;

    ~Database() {
        // Statements go before the connection, because sqlite3_close refuses to close one that
        // still has statements. Finalizing or closing null does nothing, so a half-opened Database
        // can be destroyed too.
        sqlite3_finalize(insert);
        sqlite3_finalize(erase);
        sqlite3_finalize(clear);
        sqlite3_close(db);
    }

    // SQLite leaves the handle null when it cannot allocate it, hence the fixed text.
    std::string LastError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool Prepare(const char* sql, sqlite3_stmt*& stmt) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK;
    }

    // Runs a statement to completion and resets it for the next use.
    bool Run(sqlite3_stmt* stmt) {
        // The step's own result is kept, as the two calls after it would hide it. Clearing the
        // bindings matters because Save binds text without copying: no pointer to a key or value
        // outlives its run.
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    }

    // Opens the file, checks it is a sound store and prepares the statements. Reading a file that
    // was cut off in the middle of a save rolls the unfinished transaction back here.
    static std::unique_ptr<Database> Open(const std::filesystem::path& path, std::string& error) {
        auto database = std::make_unique<Database>();
        int rc = sqlite3_open_v2(path.c_str(), &database->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still yields a handle that carries the message, and the
            // destructor closes it on return.
            error = database->db ? sqlite3_errmsg(database->db) : sqlite3_errstr(rc);
            return nullptr;
        }
        sqlite3_extended_result_codes(database->db, 1);
        // DELETE mode keeps a rollback journal beside the file during a save, which is what lets
        // an interrupted one be undone. FULL makes SQLite sync to disk at the critical points of a
        // commit.
        if (!database->Exec("PRAGMA journal_mode=DELETE") || !database->Exec("PRAGMA synchronous=FULL")) {
            error = database->LastError();
            return nullptr;
        }
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(database->db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
            error = database->LastError();
            return nullptr;
        }
        rc = sqlite3_step(check);
        // The text is copied because the column pointer dies with the statement. A sound file
        // gives the single row "ok"; otherwise the first row names a problem and becomes the
        // error.
        std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
        if (rc != SQLITE_ROW) error = database->LastError();
        sqlite3_finalize(check);
        if (rc != SQLITE_ROW) return nullptr;
        if (verdict != "ok") {
            error = "integrity check: " + verdict;
            return nullptr;
        }
        // An existing table is kept with whatever column types and keys it has, which is why Load
        // and ReadRow accept more than this layout. The statements are prepared afterwards because
        // they need the table to exist.
        if (!database->Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                            "kind INTEGER NOT NULL, value)") ||
            !database->Prepare("INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", database->insert) ||
            !database->Prepare("DELETE FROM prefs WHERE key = ?1", database->erase) ||
            !database->Prepare("DELETE FROM prefs", database->clear)) {
            error = database->LastError();
            return nullptr;
        }
        return database;
    }
};

namespace {

// "<file>.damaged", or "<file>.damaged.N" for the first N not taken.
std::filesystem::path FreeAsideName(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path aside = path.string() + ".damaged";
    // exists follows links and reports a dangling one as absent, so is_symlink is asked too and
    // such a name counts as taken.
    for (int n = 1; std::filesystem::exists(aside, ec) || std::filesystem::is_symlink(aside, ec); ++n)
        aside = path.string() + ".damaged." + std::to_string(n);
    return aside;
}

// Moves the file and its SQLite side files out of the way, keeping them paired under the new name.
bool SetAside(const std::filesystem::path& path, std::filesystem::path& aside, std::string& error) {
    aside = FreeAsideName(path);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // SQLite finds side files by the database's name, so each must take the new name with its
    // suffix. One that cannot be renamed is deleted.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path side = path.string() + suffix;
        if (std::filesystem::exists(side, ec)) {
            std::filesystem::rename(side, aside.string() + suffix, ec);
            if (ec) std::filesystem::remove(side, ec); // a stale journal must never meet the new file
        }
    }
    return true;
}

} // namespace

// A null database marks a store without a file; Save tests for it.
Preferences::Preferences(Log& log, std::unique_ptr<Database> database, std::filesystem::path filePath)
    : m_Log(log), m_Database(std::move(database)), m_FilePath(std::move(filePath)) {}

// Defaulted here because unique_ptr needs the complete Database type to delete it. Nothing is
// saved on destruction, so changes since the last Save are lost.
Preferences::~Preferences() = default;

std::unique_ptr<Preferences> Preferences::InMemory(Log& log) {
    return std::unique_ptr<Preferences>(new Preferences(log, nullptr, {}));
}

std::unique_ptr<Preferences> Preferences::OpenFile(const std::filesystem::path& path, Log& log) {
    auto memoryOnly = [&](const std::string& why) {
        log.Error("Preferences store {} cannot be opened ({}); preferences are kept in memory only",
                  Quoted(path), why);
        auto store = InMemory(log);
        // This flag makes Save return false, so a caller can tell lost persistence from a store
        // made with InMemory on purpose.
        store->m_FallbackToMemory = true;
        return store;
    };

    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return memoryOnly(ec.message());
    }
    // Has to come before the open: a directory would fail there, still exist, and then be renamed
    // aside by the recovery below.
    if (std::filesystem::is_directory(path, ec)) return memoryOnly("it is a directory");

    std::string error;
    // When the open or the load fails, the connection is closed by the end of this block, before
    // the file is renamed.
    if (auto database = Database::Open(path, error)) {
        std::unique_ptr<Preferences> store(new Preferences(log, std::move(database), path));
        if (store->Load(error)) return store;
    }
    // With no file there is nothing to move aside, and a second open would meet the same obstacle.
    if (!std::filesystem::exists(path, ec)) return memoryOnly(error);

    std::filesystem::path aside;
    std::string moveError;
    if (!SetAside(path, aside, moveError)) return memoryOnly(error + "; could not move it aside: " + moveError);
    std::string freshError;
    auto fresh = Database::Open(path, freshError);
    if (!fresh) return memoryOnly(error + "; moved it to " + Quoted(aside) + " but a new store failed: " + freshError);
    log.Error("Preferences store {} is damaged ({}); moved it to {} and started an empty store", Quoted(path), error,
              Quoted(aside));
    // Load is not needed, as the table was just created and has no rows.
    return std::unique_ptr<Preferences>(new Preferences(log, std::move(fresh), path));
}

namespace {

// The value of one row, read by its kind whatever the storage class the column's type gave it: a
// table made with a REAL or TEXT value column stores integers as reals or texts.
std::optional<std::variant<int, float, std::string>> ReadRow(sqlite3_stmt* select) {
    // Read as 64 bits so that a large number cannot wrap onto a valid kind: 4294967296 cut to an
    // int would be 0, which is kInt.
    const sqlite3_int64 kind = sqlite3_column_int64(select, 1);
    // The storage type is asked for before any value is read, since a conversion by SQLite makes
    // the answer undefined.
    const int type = sqlite3_column_type(select, 2);
    auto text = [&] {
        const char* chars = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
        // The length comes from SQLite instead of a terminator, so text with embedded zero bytes
        // is kept whole.
        return std::string(chars ? chars : "", static_cast<size_t>(sqlite3_column_bytes(select, 2)));
    };
    if (kind == kInt) {
        sqlite3_int64 v = 0;
        if (type == SQLITE_INTEGER) {
            v = sqlite3_column_int64(select, 2);
        } else if (type == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(select, 2);
            // The range is tested before the cast, which would be undefined outside it, and the
            // negated form also rejects NaN. 3.0 reads as 3, while 3.5 and 3e9 are dropped.
            if (!(d >= INT_MIN && d <= INT_MAX) || std::trunc(d) != d) return std::nullopt;
            v = static_cast<sqlite3_int64>(d);
        } else if (type == SQLITE_TEXT) {
            int parsed = 0;
            if (!ParseInt(text(), parsed)) return std::nullopt;
            v = parsed;
        } else {
            return std::nullopt;
        }
        // SQLite integers have 64 bits: 2147483648 is dropped here instead of wrapping to a
        // negative int.
        if (v < INT_MIN || v > INT_MAX) return std::nullopt;
        return static_cast<int>(v);
    }
    if (kind == kFloat) {
        if (type == SQLITE_TEXT) {
            float parsed = 0.f;
            if (!ParseFloat(text(), parsed)) return std::nullopt;
            return parsed;
        }
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
        const double v = sqlite3_column_double(select, 2);
        // A double such as 1e39 is finite but beyond a float, so the entry is dropped before the
        // narrowing cast.
        if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return std::nullopt;
        return static_cast<float>(v);
    }
    // Text must be stored as text. An unknown kind falls through to nullopt as well.
    if (kind == kText && type == SQLITE_TEXT) return text();
    return std::nullopt;
}

} // namespace

// Fills m_Values from the whole table, then queues repairs for the next Save. It returns false
// when the select cannot be prepared or stops early, and OpenFile then throws this store away.
bool Preferences::Load(std::string& error) {
    sqlite3* db = m_Database->db;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr) != SQLITE_OK) {
        error = m_Database->LastError();
        return false;
    }
    // A table without a unique key may hold a key more than once: the last readable row wins, and
    // the key is written again at the next save so that it ends as that one row. A fresh store's
    // values are empty, so a key seen before is one already read or already marked.
    std::set<std::string, std::less<>> rewrite;
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        if (sqlite3_column_type(select, 0) != SQLITE_TEXT) continue; // cannot be named, so cannot be read
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        if (m_Values.contains(key) || rewrite.contains(key)) rewrite.insert(key);
        if (auto value = ReadRow(select)) {
            // The key is moved from only here or in the other branch, after the duplicate check
            // and the warning have used it.
            m_Values.insert_or_assign(std::move(key), std::move(*value));
        } else {
            m_Log.Warning("Preferences store {}: dropped the unreadable entry \"{}\"", Quoted(m_FilePath), key);
            rewrite.insert(std::move(key));
        }
    }
    // The message is taken before the finalize, which could replace it.
    if (rc != SQLITE_DONE) error = m_Database->LastError();
    sqlite3_finalize(select);
    for (const std::string& key : rewrite) {
        // A key with a readable row is queued with that value, and one without as a deletion. Rows
        // a = 1 and then an unreadable a leave a = 1 pending; a lone unreadable b is pending as
        // nullopt and is erased.
        const Value* value = Find(key);
        m_Pending.insert_or_assign(key, value ? std::optional<Value>(*value) : std::nullopt);
    }
    return rc == SQLITE_DONE;
}

// The pointer leads into m_Values, so use it before the entry is changed or deleted.
const Preferences::Value* Preferences::Find(std::string_view key) const {
    auto it = m_Values.find(key);
    return it == m_Values.end() ? nullptr : &it->second;
}

void Preferences::Put(std::string_view key, Value value) {
    m_Values.insert_or_assign(std::string(key), value);
    // One entry per key: a later change replaces an earlier one, a queued deletion included, so
    // setting a key five times costs one write.
    m_Pending.insert_or_assign(std::string(key), std::move(value));
}

void Preferences::SetInt(std::string_view key, int value) { Put(key, value); }

void Preferences::SetFloat(std::string_view key, float value) {
    // ReadRow drops such values on load, so they are refused up front and the key keeps its former
    // value.
    if (!std::isfinite(value)) {
        m_Log.Warning("Preferences: refused to store {} under \"{}\"", value, key);
        return;
    }
    Put(key, value);
}

void Preferences::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    const Value* v = Find(key);
    // There is no conversion between types: a key set with SetFloat gives the default here, even
    // if it holds 2.0.
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    const Value* v = Find(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = Find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string(defaultValue);
}

bool Preferences::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void Preferences::DeleteKey(std::string_view key) {
    auto it = m_Values.find(key);
    // An absent key queues nothing, and an erase that Load queued for an unreadable row stays in
    // place.
    if (it == m_Values.end()) return;
    m_Values.erase(it);
    m_Pending.insert_or_assign(std::string(key), std::nullopt);
}

// Changes queued so far are dropped because the wipe covers them; later ones queue up again behind
// it. Setting a, calling DeleteAll and setting b makes Save empty the table and then write b
// alone.
void Preferences::DeleteAll() {
    m_Values.clear();
    m_Pending.clear();
    m_ClearPending = true;
}

bool Preferences::Save() {
    if (!m_Database) {
        // Nothing to write to: an in-memory store is always as saved as it can be.
        m_Pending.clear();
        m_ClearPending = false;
        return !m_FallbackToMemory;
    }
    if (!HasUnsavedChanges()) return true;

    Database& d = *m_Database;
    // IMMEDIATE takes the write lock now, so a file locked by another writer fails here before any
    // row has changed.
    bool ok = d.Exec("BEGIN IMMEDIATE");
    // The wipe must run before the queue, which holds only changes made after DeleteAll.
    if (ok && m_ClearPending) ok = d.Run(d.clear);
    for (auto it = m_Pending.begin(); ok && it != m_Pending.end(); ++it) {
        const std::string& key = it->first;
        // Every row of the key goes first, so a key ends as one row even in a table without a unique key.
        sqlite3_bind_text(d.erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        ok = d.Run(d.erase);
        // Without a value the entry is a deletion, and the erase has already done it.
        if (!ok || !it->second) continue;
        sqlite3_stmt* s = d.insert;
        // SQLITE_STATIC lets SQLite read the bytes in place; they belong to m_Pending, which is
        // not touched until the loop is over.
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const Value& value = *it->second;
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(s, 2, kInt);
            sqlite3_bind_int(s, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(s, 2, kFloat);
            // Widening a float to a double is exact, so ReadRow's cast back returns the same
            // float.
            sqlite3_bind_double(s, 3, static_cast<double>(*f));
        } else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_int(s, 2, kText);
            sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        ok = d.Run(s);
    }
    if (ok) ok = d.Exec("COMMIT");
    if (!ok) {
        // Taken before the rollback, which would replace the message.
        std::string error = d.LastError();
        // Autocommit is on when no transaction is open, either because BEGIN failed or because
        // SQLite rolled back by itself; ROLLBACK would then be an error.
        if (!sqlite3_get_autocommit(d.db)) d.Exec("ROLLBACK");
        m_Log.Error("Preferences store {} could not be saved ({}); the changes stay pending", Quoted(m_FilePath), error);
        return false;
    }
    // Reached only after the commit. On failure the queue and the wipe flag stay as they were, so
    // the next Save repeats the whole work.
    m_Pending.clear();
    m_ClearPending = false;
    return true;
}

} // namespace ew
