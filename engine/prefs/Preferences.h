#pragma once
// The device's key/value store: ints, floats and texts under string keys.
// Values set are visible at once; Save() writes every change since the last save in one SQLite
// transaction, so a process killed at any moment leaves the file as of the last completed save
// (or the one it was finishing), never half written. A key holds one type: reading it as another
// type gives the default, setting it with another type replaces it.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ew {

class Log;

class Preferences {
public:
    // Opens (or creates, with its folders) the store file of one device. A file that cannot be
    // opened or is damaged is reported on the log, renamed to "<file>.damaged" (or
    // "<file>.damaged.N"), and the store starts empty. When no file can be used at all the store
    // still works, in memory only.
    static std::unique_ptr<Preferences> OpenFile(const std::filesystem::path& path, Log& log);
    // A store that lives and dies with the object (tests, devices without storage).
    static std::unique_ptr<Preferences> InMemory(Log& log);

    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    void SetInt(std::string_view key, int value);
    // Non-finite values are refused with a warning: they could not be stored faithfully.
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every pending change in one transaction. On failure the error is logged, the file
    // keeps its last saved state and the changes stay pending for the next save. A store that fell
    // back to memory because its file was unusable returns false.
    bool Save();
    bool HasUnsavedChanges() const { return m_ClearPending || !m_Pending.empty(); }

    // The file in use; empty when the store is in memory only.
    const std::filesystem::path& FilePath() const { return m_FilePath; }

private:
    using Value = std::variant<int, float, std::string>;
    struct Database;

    Preferences(Log& log, std::unique_ptr<Database> database, std::filesystem::path filePath);
    bool Load(std::string& error);
    void Put(std::string_view key, Value value);
    const Value* Find(std::string_view key) const;

    Log& m_Log;
    std::unique_ptr<Database> m_Database;
    std::filesystem::path m_FilePath;
    std::map<std::string, Value, std::less<>> m_Values;
    // Changes since the last save: a value to write, or nullopt for a delete.
    std::map<std::string, std::optional<Value>, std::less<>> m_Pending;
    bool m_ClearPending = false;
    bool m_FallbackToMemory = false;
};

} // namespace ew
