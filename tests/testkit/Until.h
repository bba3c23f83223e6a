#pragma once
// Spins on a step until it reports done or the time is up; the step itself pumps whatever it waits on.
#include <chrono>
#include <functional>

namespace ew::testkit {

inline bool Until(const std::function<bool()>& done, double seconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
        if (done()) return true;
    return false;
}

} // namespace ew::testkit
