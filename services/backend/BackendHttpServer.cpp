#include "services/backend/BackendHttpServer.h"

#include <fmt/format.h>
#include <httplib.h>

namespace ew::services {

namespace {
constexpr std::size_t kWorkerThreads = 8;
} // namespace

BackendHttpServer::BackendHttpServer(BackendApi& api) : m_Api(api) {}

BackendHttpServer::~BackendHttpServer() { Stop(); }

bool BackendHttpServer::Start(const std::string& address, std::uint16_t port, std::string& error) {
    if (m_Server) {
        error = "the backend's HTTP server is already running";
        return false;
    }
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    server->set_payload_max_length(kMaxRequestBytes);
    server->set_read_timeout(5, 0);
    server->set_write_timeout(5, 0);
    // A connection holds a worker while it is kept open; a login is one request, so close each one
    // after its answer and idle clients cannot hold the workers.
    server->set_keep_alive_max_count(1);
    // Every POST goes to the interface, which answers unknown routes itself, in JSON.
    server->Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        const HttpAnswer answer = m_Api.Handle(request.path, request.body);
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
    });
    int bound = port;
    if (port == 0) {
        bound = server->bind_to_any_port(address);
    } else if (!server->bind_to_port(address, port)) {
        bound = -1;
    }
    if (bound <= 0) {
        error = fmt::format("cannot listen for HTTP on {}:{}", address, port);
        return false;
    }
    m_Port = static_cast<std::uint16_t>(bound);
    m_Server = std::move(server);
    m_Thread = std::thread([s = m_Server.get()] { s->listen_after_bind(); });
    // A stop that came before the loop started would be missed, so wait until it runs.
    while (!m_Server->is_running()) std::this_thread::yield();
    return true;
}

void BackendHttpServer::Stop() {
    if (!m_Server) return;
    m_Server->stop();
    if (m_Thread.joinable()) m_Thread.join();
    m_Server.reset();
    m_Port = 0;
}

} // namespace ew::services
