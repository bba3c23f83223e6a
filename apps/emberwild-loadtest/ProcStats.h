#pragma once
// What a process has used, read from /proc: for the server a load runs against, or this one.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ew::loadtest {

// Processor seconds (user and system) the process has used so far; negative when it cannot be read.
inline double ProcessCpuSeconds(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return -1.0;
    // The command name in parentheses may hold spaces: the fields count from its closing one.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field); // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Resident memory in kB; negative when it cannot be read.
inline long ResidentKb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Seconds the given processors were busy (everything but idle and waiting for disk) since boot,
// summed: what a server pinned to them used, including the kernel's network work done there on
// anyone's behalf, which its own processor time leaves out. Negative when /proc/stat cannot be read.
inline double ProcessorsBusySeconds(const std::vector<int>& cpus) {
    std::ifstream stat("/proc/stat");
    std::string line;
    double ticks = 0.0;
    std::size_t found = 0;
    while (std::getline(stat, line)) {
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
        std::istringstream fields(line.substr(3));
        int cpu = -1;
        fields >> cpu;
        if (std::find(cpus.begin(), cpus.end(), cpu) == cpus.end()) continue;
        double value = 0.0, total = 0.0, idle = 0.0;
        for (int i = 0; i < 8 && fields >> value; ++i) { // user nice system idle iowait irq softirq steal
            total += value;
            if (i == 3 || i == 4) idle += value;
        }
        ticks += total - idle;
        ++found;
    }
    if (found != cpus.size()) return -1.0;
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// "7-9,12" into 7, 8, 9, 12; empty when malformed.
inline std::vector<int> ParseCpuList(const std::string& text) {
    std::vector<int> cpus;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) {
        const auto dash = part.find('-');
        char* end = nullptr;
        const long first = std::strtol(part.c_str(), &end, 10);
        if (end == part.c_str() || first < 0) return {};
        long last = first;
        if (dash != std::string::npos) {
            const char* second = part.c_str() + dash + 1;
            last = std::strtol(second, &end, 10);
            if (end == second) return {};
        }
        if (*end != '\0' || last < first || last > 4095) return {};
        for (long cpu = first; cpu <= last; ++cpu) cpus.push_back(static_cast<int>(cpu));
    }
    return cpus;
}

} // namespace ew::loadtest
