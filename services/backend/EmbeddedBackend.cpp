/*
 * Two factories open a store first, in memory or in a file, and construct the backend only once
 * that worked, so an EmbeddedBackend made here starts with an open store.
 */
#include "services/backend/EmbeddedBackend.h"

namespace ew::services {

std::unique_ptr<EmbeddedBackend> EmbeddedBackend::Create(Log& log, BackendSettings settings,
                                                         std::optional<TicketKey> key) {
    std::string error;
    auto store = BackendStore::OpenInMemory(error);
    if (!store) {
        log.Error("Backend store: cannot open one in memory: {}", error);
        return nullptr;
    }
    return std::make_unique<EmbeddedBackend>(log, std::move(store), key ? std::move(*key) : TicketKey::Random(),
                                             std::move(settings));
}

std::unique_ptr<EmbeddedBackend> EmbeddedBackend::Open(Log& log, const std::filesystem::path& storePath,
                                                       BackendSettings settings, std::optional<TicketKey> key) {
    std::string error;
    auto store = BackendStore::Open(storePath, error);
    if (!store) {
        log.Error("Backend store: cannot open \"{}\": {}", storePath.string(), error);
        return nullptr;
    }
    // Without a given key each run signs with a new random one: players in the file stay known,
    // but tickets from an earlier run then fail the signature check.
    return std::make_unique<EmbeddedBackend>(log, std::move(store), key ? std::move(*key) : TicketKey::Random(),
                                             std::move(settings));
}

} // namespace ew::services
