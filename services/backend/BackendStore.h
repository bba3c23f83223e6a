#pragma once
// The backend's store: one SQLite file (or memory, in tests) holding the players by device and
// the published title data. Every value read back is checked again: the file is outside input.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ew::services {

struct StoredPlayer {
    std::string playerId;
    bool created = false; // by this call
};

class BackendStore {
public:
    // Opens (creating when absent) the file and its tables; nullptr and `error` on failure.
    static std::unique_ptr<BackendStore> Open(const std::filesystem::path& path, std::string& error);
    static std::unique_ptr<BackendStore> OpenInMemory(std::string& error);
    ~BackendStore();
    BackendStore(const BackendStore&) = delete;
    BackendStore& operator=(const BackendStore&) = delete;

    // The player of a device, or none. Fails (`error` set) when the store cannot answer or holds
    // a malformed row.
    std::optional<std::string> FindPlayer(const std::string& deviceId, std::string& error);
    // Records a new player for a device that has none; `playerId` must be unused.
    bool AddPlayer(const std::string& deviceId, const std::string& playerId, const std::string& deviceModel,
                   const std::string& os, std::int64_t now, std::string& error);
    bool TouchPlayer(const std::string& deviceId, const std::string& deviceModel, const std::string& os,
                     std::int64_t now, std::string& error);
    bool PlayerIdTaken(const std::string& playerId, std::string& error);

    // Published values by key; all of them when `keys` is empty. Rows that are not text are
    // skipped and named in `skipped`.
    std::optional<std::map<std::string, std::string>> TitleData(const std::vector<std::string>& keys,
                                                                std::vector<std::string>& skipped,
                                                                std::string& error);
    bool SetTitleData(const std::string& key, const std::string& value, std::string& error);
    bool HasTitleData(const std::string& key, std::string& error);

private:
    struct Database;
    explicit BackendStore(std::unique_ptr<Database> db);
    std::unique_ptr<Database> m_Db;
};

} // namespace ew::services
