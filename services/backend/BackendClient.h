#pragma once
// The game's side of the backend: login by device and title data. Requests run without blocking
// the frame; their answers are delivered by Poll, on the thread that polls (the game's main
// thread), never inside the call that asked.
#include "services/backend/BackendJson.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace ew::services {

class BackendClient {
public:
    using LoginDone = std::function<void(const BackendResult<LoginAnswer>&)>;
    using TitleDataDone = std::function<void(const BackendResult<TitleData>&)>;

    virtual ~BackendClient() = default;

    void LoginWithDevice(const DeviceLogin& request, LoginDone done);
    void GetTitleData(const std::vector<std::string>& keys, TitleDataDone done);
    // Any route with any body, answered as it came: what the two calls above are built on.
    void Post(std::string route, std::string body, std::function<void(const HttpAnswer&)> done);
    // Delivers the answers that have come in. Returns how many.
    int Poll();

    // After a successful login: the player id and the ticket that proves it to the room server.
    bool IsLoggedIn() const { return !m_PlayerId.empty(); }
    const std::string& PlayerId() const { return m_PlayerId; }
    const std::string& Ticket() const { return m_Ticket; }
    // Requests sent whose answers are not delivered yet.
    int Pending() const { return m_Pending; }

protected:
    using Answered = std::function<void(HttpAnswer)>;
    // Sends one POST; `answered` is called exactly once, from any thread, with the answer (a
    // failure to reach the backend comes as an Unreachable error answer).
    virtual void Send(std::string route, std::string body, Answered answered) = 0;
    // For Send: queues a finished answer for the next Poll.
    Answered Deliverer(std::function<void(const HttpAnswer&)> handle);

private:
    std::mutex m_Mutex; // guards m_Ready, filled by senders on other threads
    std::deque<std::function<void()>> m_Ready;
    int m_Pending = 0;
    std::string m_PlayerId, m_Ticket;
};

// Talks to a backend inside this process, through the same JSON interface: the embedded
// default and tests.
class InProcessBackendClient final : public BackendClient {
public:
    explicit InProcessBackendClient(BackendApi& api) : m_Api(api) {}

protected:
    void Send(std::string route, std::string body, Answered answered) override;

private:
    BackendApi& m_Api;
};

// Talks to a backend over HTTP, one request at a time on a worker thread of its own.
class HttpBackendClient final : public BackendClient {
public:
    HttpBackendClient(std::string host, std::uint16_t port, double connectSeconds = 3.0, double readSeconds = 5.0);
    // Waits for a request under way (bounded by the timeouts); answers not yet polled are dropped.
    ~HttpBackendClient() override;

protected:
    void Send(std::string route, std::string body, Answered answered) override;

private:
    struct Worker;
    std::unique_ptr<Worker> m_Worker;
};

} // namespace ew::services
