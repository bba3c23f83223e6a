/*
 * Runs a program as a child with stdout and stderr joined in one pipe and gathers its text in
 * m_Text. Start sets m_Pid and m_Out; WaitFor and WaitExit then alternate between emptying the
 * non-blocking pipe and a 20 ms poll, so the child can keep writing while the test waits. A
 * positive m_Pid stands for a child not yet reaped, and the call that reaps it sets -1, so a later
 * signal cannot hit a reused pid.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace ew::testkit {

ChildProcess::~ChildProcess() {
    if (m_Pid > 0) {
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
    }
    if (m_Out >= 0) close(m_Out);
}

bool ChildProcess::Start(const std::string& program, std::vector<std::string> args) {
    // A bare name is a program built beside the test; an absolute path is taken as it is.
    const std::string path = program.starts_with('/')
                                 ? program
                                 : (std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string();
    int fds[2];
    if (pipe(fds) != 0) return false;
    m_Pid = fork();
    if (m_Pid == 0) {
        dup2(fds[1], STDERR_FILENO);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        // By convention argv[0] is the program's own path, and execv needs the closing null
        // pointer.
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached when execv fails: _exit skips the exit handlers and stdio buffers copied from
        // the test, and WaitExit reports 127.
        _exit(127);
    }
    // While the parent held this write end, the pipe would never report end of file.
    close(fds[1]);
    m_Out = fds[0];
    fcntl(m_Out, F_SETFL, O_NONBLOCK);
    return m_Pid > 0;
}

const std::string& ChildProcess::Output() {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(m_Out, buf, sizeof buf);
        // Zero is end of file; a negative result includes an empty pipe, because m_Out is
        // non-blocking.
        if (n <= 0) break;
        m_Text.append(buf, static_cast<std::size_t>(n));
    }
    return m_Text;
}

void ChildProcess::Drain(int milliseconds) {
    Output();
    pollfd p{m_Out, POLLIN, 0};
    poll(&p, 1, milliseconds);
}

bool ChildProcess::WaitFor(const std::string& text, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (Output().find(text) != std::string::npos) return true;
        Drain(20);
    }
    return Output().find(text) != std::string::npos;
}

std::optional<int> ChildProcess::WaitExit(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m_Pid > 0) {
        int status = 0;
        if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
            m_Pid = -1;
            Output();
            m_Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Checked after waitpid, so even a time of 0 looks at the child once.
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        Drain(20);
    }
    return m_Code;
}

void ChildProcess::Signal(int signal) {
    if (m_Pid > 0) kill(m_Pid, signal);
}

int ChildProcess::Stop(int signal) {
    if (m_Pid <= 0) return m_Code.value_or(-1);
    kill(m_Pid, signal);
    int status = 0;
    waitpid(m_Pid, &status, 0);
    m_Pid = -1;
    Output();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace ew::testkit
