#pragma once
// Serves the backend's JSON interface over HTTP on its own threads, until stopped or destroyed.
#include "services/backend/BackendJson.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace httplib { class Server; }

namespace ew::services {

class BackendHttpServer {
public:
    explicit BackendHttpServer(BackendApi& api);
    ~BackendHttpServer();
    BackendHttpServer(const BackendHttpServer&) = delete;
    BackendHttpServer& operator=(const BackendHttpServer&) = delete;

    // Starts answering on `address`:`port` (0 picks a free port); false and `error` when it cannot.
    bool Start(const std::string& address, std::uint16_t port, std::string& error);
    std::uint16_t Port() const { return m_Port; }
    void Stop();

private:
    BackendApi& m_Api;
    std::unique_ptr<httplib::Server> m_Server;
    std::thread m_Thread;
    std::uint16_t m_Port = 0;
};

} // namespace ew::services
