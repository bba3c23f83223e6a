/*
 * Sends each line to the console, if enabled, and then to the attached sinks in the order they
 * were added. The console logger is made at the first line that needs it. A capture is simply a
 * sink that stores copies of the lines for as long as it lives, so it must not outlive the log it
 * refers to.
 */
#include "engine/base/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace ew {

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the three enumerators, for example one made by a cast.
    return "?";
}

namespace {
// spdlog's registry is process-wide; a logger built by hand is not registered, so each Log owns its own.
std::shared_ptr<spdlog::logger> MakeConsoleLogger(const std::string& name) {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>(name, sink);
    logger->set_pattern("[%H:%M:%S.%e] [%n] [%l] %v");
    return logger;
}
} // namespace

Log::Log(std::string deviceName) : m_DeviceName(std::move(deviceName)) {}
Log::~Log() = default;

void Log::Write(LogLevel level, std::string_view text) {
    if (m_Console) {
        // Built on first use, so a log whose console is switched off beforehand never creates one.
        if (!m_ConsoleLogger) m_ConsoleLogger = MakeConsoleLogger(m_DeviceName);
        auto& logger = m_ConsoleLogger;
        switch (level) {
        // The text goes in as an argument, not as the format string, so braces in a message are
        // printed as they are.
        case LogLevel::Info: logger->info("{}", text); break;
        case LogLevel::Warning: logger->warn("{}", text); break;
        case LogLevel::Error: logger->error("{}", text); break;
        }
    }
    // Index loop: a sink may add another sink while being called.
    for (size_t i = 0; i < m_Sinks.size(); ++i) m_Sinks[i].sink(level, text);
}

int Log::AddSink(LogSink sink) {
    // Ids are not reused after removal, so a stale id cannot remove somebody else's sink.
    int id = m_NextSinkId++;
    m_Sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    std::erase_if(m_Sinks, [id](const SinkEntry& e) { return e.id == id; });
}

LogCapture::LogCapture(Log& log) : m_Log(log) {
    // The sink holds this object's address, which is why the destructor has to remove it and why
    // captures cannot be copied.
    m_SinkId = m_Log.AddSink([this](LogLevel level, std::string_view text) {
        m_Lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { m_Log.RemoveSink(m_SinkId); }

bool LogCapture::Contains(std::string_view text) const {
    // The whole text must match; Count is the one that searches for fragments.
    return std::any_of(m_Lines.begin(), m_Lines.end(), [&](const LogLine& l) { return l.text == text; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(m_Lines.begin(), m_Lines.end(),
                       [&](const LogLine& l) { return l.level == level && l.text == text; });
}

// Counts lines, not occurrences: a line holding the fragment twice adds one.
int LogCapture::Count(std::string_view fragment) const {
    return static_cast<int>(std::count_if(m_Lines.begin(), m_Lines.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

} // namespace ew
