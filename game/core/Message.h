#pragma once
// A message: a plain broadcast to its listeners. Message<> carries nothing, Message<T> one argument.
#include "game/core/Callback.h"

#include <utility>

namespace ew::game {

template <typename... Args>
class Message {
    static_assert(sizeof...(Args) <= 1, "messages carry at most one argument");

public:
    using Listener = Callback<Args...>;

    Message() = default;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    void AddListener(Listener listener) { m_Listeners.Add(std::move(listener)); }
    bool RemoveListener(const Listener& listener) { return m_Listeners.Remove(listener); }
    size_t ListenerCount() const { return m_Listeners.Count(); }

    void Send(const Args&... message) { m_Listeners.Invoke(message...); }

private:
    CallbackList<void(Args...)> m_Listeners;
};

} // namespace ew::game
