/*
 * Builds a room server on an in-process network with a game backend beside it, hands out clients
 * for both, and moves network and server on with each Step.
 */
#include "apps/emberwild/EmbeddedRoomService.h"

#include "game/core/RemoteProcedures.h"
#include "game/rooms/MultiplayerConnector.h"

namespace ew::apps {

EmbeddedRoomService::EmbeddedRoomService(bool consoleLog, const std::optional<std::filesystem::path>& backendStore)
    : m_Transport(m_Network.CreateServer(kAddress)) {
    m_Log.SetConsole(consoleLog);
    m_BackendLog.SetConsole(consoleLog);
    // The log, transport and registry passed here are declared before m_Server in the class, so
    // they are destroyed after it.
    m_Server = std::make_unique<net::RoomServer>(m_Log, *m_Transport, m_Registry);
    m_Server->SetProcedures(game::MultiplayerConnector::kAppVersion, game::RemoteProcedureTable());
    if (backendStore) m_Backend = services::EmbeddedBackend::Open(m_BackendLog, *backendStore);
    // A store file that cannot be used costs the players it knew, not the login.
    if (backendStore && !m_Backend) m_Log.Warning("The game backend keeps its players in memory for this run");
    // Reached without a store path as well as after a failed Open; only the failure has logged a
    // warning.
    if (!m_Backend) m_Backend = services::EmbeddedBackend::Create(m_BackendLog);
    if (m_Backend) m_Server->SetTicketCheck(services::TicketCheckFor(m_Backend->Tickets()));
    else m_Log.Warning("No game backend in this process: user ids are taken as claimed");
}

EmbeddedRoomService::~EmbeddedRoomService() = default;

std::unique_ptr<net::ClientTransport> EmbeddedRoomService::CreateClient() { return m_Network.CreateClient(); }

std::unique_ptr<services::BackendClient> EmbeddedRoomService::CreateBackendClient() {
    return m_Backend ? m_Backend->CreateClient() : nullptr;
}

void EmbeddedRoomService::Step(double seconds) {
    m_Now += seconds;
    m_Network.Advance(seconds);
    m_Transport->Poll(*m_Server);
    // Update takes the running total, Advance the step: two steps of 0.5 advance by 0.5 each but
    // update at 0.5, then 1.0.
    m_Server->Update(m_Now);
}

} // namespace ew::apps
