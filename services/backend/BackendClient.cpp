/*
 * Turns backend requests into callbacks that run later, on the thread that calls Poll. Each public
 * request counts itself in m_Pending and hands Send a Deliverer, which puts the finished answer in
 * m_Ready under m_Mutex; Poll empties that queue and runs the handlers, which decode and call the
 * caller's function. The in-process Send answers at once on the calling thread, while the HTTP one
 * passes a job to a Worker thread that posts jobs in the order they came.
 */
#include "services/backend/BackendClient.h"

#include <fmt/format.h>
#include <httplib.h>

#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <thread>

namespace ew::services {

void BackendClient::LoginWithDevice(const DeviceLogin& request, LoginDone done) {
    ++m_Pending;
    Send(kLoginRoute, EncodeLoginRequest(request), Deliverer([this, done = std::move(done)](const HttpAnswer& a) {
             const BackendResult<LoginAnswer> result = DecodeLoginAnswer(a);
             // Stored before the callback runs, so it already sees the new login. A failed login
             // leaves the id and ticket of an earlier one in place.
             if (result) {
                 m_PlayerId = result.value->playerId;
                 m_Ticket = result.value->ticket;
             }
             if (done) done(result);
         }));
}

void BackendClient::GetTitleData(const std::vector<std::string>& keys, TitleDataDone done) {
    ++m_Pending;
    Send(kTitleDataRoute, EncodeTitleDataRequest(keys), Deliverer([done = std::move(done)](const HttpAnswer& a) {
             if (done) done(DecodeTitleDataAnswer(a));
         }));
}

void BackendClient::Post(std::string route, std::string body, std::function<void(const HttpAnswer&)> done) {
    ++m_Pending;
    Send(std::move(route), std::move(body), Deliverer([done = std::move(done)](const HttpAnswer& a) {
             if (done) done(a);
         }));
}

// The returned function may run on a sender's thread, so it touches only m_Ready, under the lock.
// m_Pending has no lock: it changes when a request is made and when Poll runs the queued entry, so
// both must happen on one thread. The count drops before the handler runs, so with one request out
// its callback reads Pending() as 0.
BackendClient::Answered BackendClient::Deliverer(std::function<void(const HttpAnswer&)> handle) {
    return [this, handle = std::move(handle)](HttpAnswer answer) {
        std::lock_guard lock(m_Mutex);
        m_Ready.push_back([this, handle, answer = std::move(answer)] {
            --m_Pending;
            handle(answer);
        });
    };
}

int BackendClient::Poll() {
    std::deque<std::function<void()>> ready;
    {
        // The queue is swapped out so the handlers run unlocked. A handler may send again, and the
        // in-process Send queues its answer during that call, which would lock m_Mutex twice on
        // this thread.
        std::lock_guard lock(m_Mutex);
        ready.swap(m_Ready);
    }
    // What these answers ask for in turn is delivered by a later Poll.
    for (auto& deliver : ready) deliver();
    return static_cast<int>(ready.size());
}

void InProcessBackendClient::Send(std::string route, std::string body, Answered answered) {
    answered(m_Api.Handle(route, body));
}

struct HttpBackendClient::Worker {
    struct Job {
        std::string route, body;
        Answered answered;
    };

    Worker(std::string host, std::uint16_t port, double connectSeconds, double readSeconds)
        : client(std::move(host), port) {
        const auto micros = [](double s) { return std::chrono::microseconds(static_cast<std::int64_t>(s * 1e6)); };
        client.set_connection_timeout(micros(connectSeconds));
        client.set_read_timeout(micros(readSeconds));
        client.set_write_timeout(micros(readSeconds));
        // The worker starts with every signal blocked, so signals meant for the program (Ctrl-C,
        // SIGTERM read by the game's loop) never land on it.
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        thread = std::thread([this] { Run(); });
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }

    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                // Checked before the queue, so jobs still waiting at shutdown are dropped and not
                // sent.
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs without the mutex, so Send can queue more jobs during a slow request.
            job.answered(Post(job.route, job.body));
        }
    }

    HttpAnswer Post(const std::string& route, const std::string& body) {
        const httplib::Result result = client.Post(route, body, "application/json");
        if (!result)
            return ErrorAnswer(BackendErrorCode::Unreachable,
                               fmt::format("Cannot reach the game backend: {}", httplib::to_string(result.error())));
        return {result->status, result->body};
    }

    httplib::Client client; // used by the worker thread only
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread thread;
};

HttpBackendClient::HttpBackendClient(std::string host, std::uint16_t port, double connectSeconds, double readSeconds)
    : m_Worker(std::make_unique<Worker>(std::move(host), port, connectSeconds, readSeconds)) {}

// Joins the worker while the base class's queue and mutex, which a last answer still uses, exist.
HttpBackendClient::~HttpBackendClient() { m_Worker.reset(); }

void HttpBackendClient::Send(std::string route, std::string body, Answered answered) {
    {
        std::lock_guard lock(m_Worker->mutex);
        m_Worker->jobs.push_back({std::move(route), std::move(body), std::move(answered)});
    }
    m_Worker->wake.notify_one();
}

} // namespace ew::services
