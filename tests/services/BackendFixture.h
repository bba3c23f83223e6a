/*
 * Gives backend tests a common base: a quiet captured log, settings whose clock reads a plain
 * member, and blocking wrappers round a client that answers through callbacks. Each wrapper sends
 * one request, lets the callback fill a local optional, and has WaitFor poll the client until it
 * is filled. When no answer comes in time the wrapper returns a failure of its own, so a test
 * stops at an assertion instead of hanging. Derived fixtures build their backend from the log and
 * settings here, which exist before it and outlive it.
 */
#pragma once
// A backend in this process on an in-memory store, with a clock the test moves, and a client of it.
#include "engine/base/Log.h"
#include "services/backend/EmbeddedBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ew::testkit {

inline constexpr std::int64_t kStartTime = 1'800'000'000; // a fixed Unix time

struct BackendFixture : ::testing::Test {
    BackendFixture() { log.SetConsole(false); }

    services::BackendSettings Settings() {
        services::BackendSettings settings;
        // The lambda reads now at each call, so a test that changes the member moves the backend's
        // time without rebuilding it. It holds this, so the backend must not outlive the fixture.
        settings.clock = [this] { return now; };
        return settings;
    }

    services::DeviceLogin Device(std::string id) {
        services::DeviceLogin login;
        login.deviceId = std::move(id);
        login.deviceModel = "Test Phone";
        login.os = "Android OS 13 / API-33";
        return login;
    }

    // Logs `device` in through the client and hands back what came.
    services::BackendResult<services::LoginAnswer> LogIn(services::BackendClient& c, const services::DeviceLogin& d) {
        std::optional<services::BackendResult<services::LoginAnswer>> got;
        c.LoginWithDevice(d, [&](const auto& r) { got = r; });
        WaitFor(c, [&] { return got.has_value(); });
        return got.value_or(services::BackendResult<services::LoginAnswer>::Fail(
            services::BackendErrorCode::Unreachable, "no answer in time"));
    }

    services::BackendResult<services::TitleData> Titles(services::BackendClient& c, std::vector<std::string> keys) {
        std::optional<services::BackendResult<services::TitleData>> got;
        c.GetTitleData(keys, [&](const auto& r) { got = r; });
        WaitFor(c, [&] { return got.has_value(); });
        return got.value_or(services::BackendResult<services::TitleData>::Fail(
            services::BackendErrorCode::Unreachable, "no answer in time"));
    }

    services::HttpAnswer Post(services::BackendClient& c, std::string route, std::string body) {
        std::optional<services::HttpAnswer> got;
        c.Post(std::move(route), std::move(body), [&](const services::HttpAnswer& a) { got = a; });
        WaitFor(c, [&] { return got.has_value(); });
        return got.value_or(services::HttpAnswer{0, ""});
    }

    // Polls until `done` holds, for at most ten seconds.
    template <typename Done>
    static void WaitFor(services::BackendClient& c, Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The comma polls before done is tested, so an answer delivered by that poll ends the loop
        // without another sleep, and at least one poll happens even when done already holds.
        while (c.Poll(), !done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::int64_t now = kStartTime;
    Log log{"backend"};
    LogCapture captured{log};
};

} // namespace ew::testkit
