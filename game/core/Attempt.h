#pragma once
// An attempt: a request that its one tryer may refuse, followed by its listeners when it goes through.
//   Attempt<>        a plain request; with no tryer it succeeds.
//   Attempt<T>       a request with an argument; with no tryer it fails.
//   Attempt<T, V>    the same with two arguments.
// The tryer gets the arguments by reference and may change them: the listeners, and a caller that
// passed a modifiable variable, see the changed values (a tryer that scales damage, for instance).
#include "game/core/Callback.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace ew::game {

namespace detail {
// A caller's modifiable variable of exactly the argument type is passed through; anything else is copied.
template <typename T, typename A>
using AttemptSlot = std::conditional_t<std::is_same_v<A, T&>, T&, T>;
} // namespace detail

template <typename... Args>
class Attempt {
    static_assert(sizeof...(Args) <= 2, "attempts take at most two arguments");

public:
    using TryerType = Tryer<Args&...>;
    using Listener = Callback<Args...>;

    Attempt() = default;
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    // Replaces the one tryer; an empty one clears it.
    void SetTryer(TryerType tryer) { m_Tryer = std::move(tryer); }
    bool HasTryer() const { return m_Tryer.IsAlive(); }

    void AddListener(Listener listener) { m_Listeners.Add(std::move(listener)); }
    bool RemoveListener(const Listener& listener) { return m_Listeners.Remove(listener); }
    size_t ListenerCount() const { return m_Listeners.Count(); }

    template <typename... A>
        requires(sizeof...(A) == sizeof...(Args))
    bool Try(A&&... args) {
        std::tuple<detail::AttemptSlot<Args, A>...> slots(std::forward<A>(args)...);
        return std::apply([this](auto&... a) { return TryWith(a...); }, slots);
    }

private:
    bool TryWith(Args&... args) {
        if (m_Tryer && !m_Tryer.IsAlive()) m_Tryer = TryerType{}; // its owner is gone
        if (m_Tryer) {
            // A copy, so a tryer that replaces itself finishes on a live closure.
            TryerType tryer = m_Tryer;
            if (!tryer.InvokeUnchecked(args...)) return false;
        } else if constexpr (sizeof...(Args) > 0) {
            return false;
        }
        m_Listeners.Invoke(args...);
        return true;
    }

    TryerType m_Tryer;
    CallbackList<void(Args...)> m_Listeners;
};

} // namespace ew::game
