#pragma once
// An observable value: the value now, the value before the last set, change listeners and a filter.
#include "game/core/Callback.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace ew::game {

// Handles that can be null: raw pointers, shared_ptr and Ref. A value of such a type treats null
// specially: a null current value never "is" anything, and a null last value always counts as a change.
template <typename T> struct IsNullableHandle : std::is_pointer<T> {};
template <typename T> struct IsNullableHandle<std::shared_ptr<T>> : std::true_type {};
template <typename T> struct IsNullableHandle<Ref<T>> : std::true_type {};
template <typename T>
inline constexpr bool kIsNullableHandle = IsNullableHandle<T>::value;

template <typename T>
class Value {
public:
    // Takes (last value, new value) and gives the value to store.
    using Filter = Delegate<T(const T&, const T&)>;

    explicit Value(T initialValue = T{}) : m_CurrentValue(initialValue), m_LastValue(std::move(initialValue)) {}
    // Others keep references to it, so it is never copied or replaced.
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    const T& Get() const { return m_CurrentValue; }
    const T& GetLastValue() const { return m_LastValue; }

    bool Is(const T& value) const {
        if constexpr (kIsNullableHandle<T>) {
            if (m_CurrentValue == nullptr) return false;
        }
        return m_CurrentValue == value;
    }

    void AddChangeListener(Callback<> listener) { m_Set.Add(std::move(listener)); }
    bool RemoveChangeListener(const Callback<>& listener) { return m_Set.Remove(listener); }
    size_t ChangeListenerCount() const { return m_Set.Count(); }

    // Replaces the one filter; an empty filter clears it.
    void SetFilter(Filter filter) { m_Filter = std::move(filter); }

    // Notifies the change listeners when the stored value differs from the one before.
    void Set(T value) {
        Store(std::move(value));
        if (Changed()) m_Set.Invoke();
    }
    // Notifies the change listeners whatever the value.
    void SetAndForceUpdate(T value) {
        Store(std::move(value));
        m_Set.Invoke();
    }
    // Stores without notifying anyone.
    void SetAndDontUpdate(T value) { Store(std::move(value)); }

private:
    void Store(T value) {
        m_LastValue = m_CurrentValue;
        m_CurrentValue = std::move(value);
        if (!m_Filter) return;
        if (!m_Filter.IsAlive()) {
            m_Filter = Filter{};
            return;
        }
        // A copy, so a filter that replaces itself finishes on a live closure.
        Filter filter = m_Filter;
        T filtered = filter.InvokeUnchecked(m_LastValue, m_CurrentValue);
        m_CurrentValue = std::move(filtered);
    }

    bool Changed() const {
        if constexpr (kIsNullableHandle<T>) {
            if (m_LastValue == nullptr) return true;
        }
        return !(m_LastValue == m_CurrentValue);
    }

    CallbackList<void()> m_Set;
    Filter m_Filter;
    T m_CurrentValue;
    T m_LastValue;
};

} // namespace ew::game
