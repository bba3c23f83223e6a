#include "apps/emberwild/EmbeddedRoomService.h"

#include "game/core/RemoteProcedures.h"
#include "game/rooms/MultiplayerConnector.h"

namespace ew::apps {

EmbeddedRoomService::EmbeddedRoomService(bool consoleLog) : m_Transport(m_Network.CreateServer(kAddress)) {
    m_Log.SetConsole(consoleLog);
    m_Server = std::make_unique<net::RoomServer>(m_Log, *m_Transport, m_Registry);
    m_Server->SetProcedures(game::MultiplayerConnector::kAppVersion, game::RemoteProcedureTable());
}

EmbeddedRoomService::~EmbeddedRoomService() = default;

std::unique_ptr<net::ClientTransport> EmbeddedRoomService::CreateClient() { return m_Network.CreateClient(); }

void EmbeddedRoomService::Step(double seconds) {
    m_Now += seconds;
    m_Network.Advance(seconds);
    m_Transport->Poll(*m_Server);
    m_Server->Update(m_Now);
}

} // namespace ew::apps
