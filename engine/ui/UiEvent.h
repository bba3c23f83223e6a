#pragma once
// An ordered list of actions run on a widget event (a click, a changed value). Actions run in the
// order they were added; one added while the event runs waits for the next time, one removed
// while it runs is skipped.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ew {

template <typename... Args>
class UiEvent {
public:
    using Action = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Action action) {
        auto entry = std::make_shared<Entry>(Entry{m_NextId++, std::move(action), true});
        m_Entries.push_back(entry);
        return entry->id;
    }
    bool RemoveListener(int id) {
        for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
            if ((*it)->id == id) {
                (*it)->live = false;
                m_Entries.erase(it);
                return true;
            }
        return false;
    }
    void RemoveAllListeners() {
        for (auto& e : m_Entries) e->live = false;
        m_Entries.clear();
    }
    int ListenerCount() const { return static_cast<int>(m_Entries.size()); }

    void Invoke(Args... args) const {
        auto snapshot = m_Entries;
        for (auto& e : snapshot)
            if (e->live && e->action) e->action(args...);
    }

private:
    struct Entry {
        int id;
        Action action;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> m_Entries;
    int m_NextId = 1;
};

} // namespace ew
