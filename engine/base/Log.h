#pragma once
// The device's log: info, warning and error lines, fanned out to sinks.
// Each App owns one; tests attach a LogCapture and assert exact texts.
#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog { class logger; }

namespace ew {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

using LogSink = std::function<void(LogLevel, std::string_view)>;

class Log {
public:
    explicit Log(std::string deviceName = "device");
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Write(LogLevel level, std::string_view text);
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }

    template <typename... Args>
    void Info(fmt::format_string<Args...> f, Args&&... args) { Info(std::string_view(fmt::format(f, std::forward<Args>(args)...))); }
    template <typename... Args>
    void Warning(fmt::format_string<Args...> f, Args&&... args) { Warning(std::string_view(fmt::format(f, std::forward<Args>(args)...))); }
    template <typename... Args>
    void Error(fmt::format_string<Args...> f, Args&&... args) { Error(std::string_view(fmt::format(f, std::forward<Args>(args)...))); }

    // Returns an id for RemoveSink.
    int AddSink(LogSink sink);
    void RemoveSink(int id);

    // Console output (stderr, through spdlog); on by default, off in tests.
    void SetConsole(bool enabled) { m_Console = enabled; }
    const std::string& DeviceName() const { return m_DeviceName; }

private:
    struct SinkEntry { int id; LogSink sink; };
    std::string m_DeviceName;
    std::vector<SinkEntry> m_Sinks;
    int m_NextSinkId = 1;
    bool m_Console = true;
    std::shared_ptr<spdlog::logger> m_ConsoleLogger;
};

struct LogLine {
    LogLevel level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

// Collects every line written to a log while it lives.
class LogCapture {
public:
    explicit LogCapture(Log& log);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return m_Lines; }
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    // Lines whose text contains the fragment.
    int Count(std::string_view fragment) const;
    void Clear() { m_Lines.clear(); }

private:
    Log& m_Log;
    int m_SinkId;
    std::vector<LogLine> m_Lines;
};

} // namespace ew
