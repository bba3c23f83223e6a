#pragma once
// A whole backend inside the process: its store in memory (or a file), a key made at start, and
// the JSON interface that in-process clients talk to. The game's embedded room service holds one
// and checks tickets with the same key; tests hold one per case.
#include "services/backend/BackendClient.h"
#include "services/backend/GameBackend.h"

#include <filesystem>
#include <memory>

namespace ew::services {

class EmbeddedBackend {
public:
    // nullptr, with the reason logged, when the store cannot be opened.
    static std::unique_ptr<EmbeddedBackend> Create(Log& log, BackendSettings settings = {},
                                                   std::optional<TicketKey> key = std::nullopt);
    // The same with its store in a file, so the players it knows outlive the process.
    static std::unique_ptr<EmbeddedBackend> Open(Log& log, const std::filesystem::path& storePath,
                                                 BackendSettings settings = {},
                                                 std::optional<TicketKey> key = std::nullopt);

    GameBackend& Backend() { return m_Backend; }
    BackendApi& Api() { return m_Api; }
    const TicketSigner& Tickets() const { return m_Backend.Tickets(); }
    // A client of this backend; it must not outlive it.
    std::unique_ptr<BackendClient> CreateClient() { return std::make_unique<InProcessBackendClient>(m_Api); }

    EmbeddedBackend(Log& log, std::unique_ptr<BackendStore> store, TicketKey key, BackendSettings settings)
        : m_Backend(log, std::move(store), std::move(key), std::move(settings)), m_Api(m_Backend) {}

private:
    GameBackend m_Backend;
    BackendApi m_Api;
};

} // namespace ew::services
