#pragma once
// Counts the refused messages of one connection and says which deserve a log line, so a client
// sending junk in a loop cannot fill the disk, however long it keeps at it.
#include <cstdint>

namespace ew::net {

class DropCounter {
public:
    enum class Verdict : std::uint8_t { Log, LogAndSayTheRestAreCounted, Count };

    explicit DropCounter(std::uint64_t logged, std::uint64_t alreadyCounted = 0)
        : m_Logged(logged), m_Count(alreadyCounted) {}

    Verdict Add() {
        ++m_Count;
        if (m_Count < m_Logged) return Verdict::Log;
        if (m_Count == m_Logged) return Verdict::LogAndSayTheRestAreCounted;
        return Verdict::Count;
    }
    std::uint64_t Count() const { return m_Count; }

private:
    std::uint64_t m_Logged;
    std::uint64_t m_Count;
};

} // namespace ew::net
