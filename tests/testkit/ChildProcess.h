#pragma once
// One of the project's programs run as a child, its output (stdout and stderr together) read as it comes.
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ew::testkit {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running is killed.
    ~ChildProcess();

    // Starts `program`, a program built beside the running test, or the one at an absolute path.
    bool Start(const std::string& program, std::vector<std::string> args);

    // All the child has written so far.
    const std::string& Output();
    // Whether `text` appears in the output within `seconds`.
    bool WaitFor(const std::string& text, double seconds);
    // The exit code once it has ended by itself within the time (128 + signal when a signal ended it);
    // none if it is still running.
    std::optional<int> WaitExit(double seconds);
    void Signal(int signal);
    // Sends `signal` and waits for the end: the exit code, or -1 when the signal ended it.
    int Stop(int signal);

private:
    void Drain(int milliseconds);

    pid_t m_Pid = -1;
    int m_Out = -1;
    std::string m_Text;
    std::optional<int> m_Code;
};

} // namespace ew::testkit
