#pragma once
// What the tests that run the project's programs share: a folder of their own for a program's
// files, and reading what the programs print (the addresses a server listens on, the summary line
// a game run ends with).
#include <filesystem>
#include <string>

namespace ew::testkit {

class ChildProcess;

// A folder under the system's temporary folder, "emberwild-<name>-<pid>" so runs side by side
// never share one, removed with all it holds when the test ends.
class TempFolder {
public:
    // Absent: only the name is taken, for a program that must make the folder itself.
    enum class Start { Made, Absent };

    explicit TempFolder(const std::string& name, Start start = Start::Made);
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path path;
};

// "127.0.0.1:<port>" from the port a program printed right after `label` (as in "Listening on
// 127.0.0.1:"), waiting up to `seconds` for it; empty if it never came.
std::string LocalAddressAfter(ChildProcess& program, const std::string& label, double seconds = 10.0);

// From the first "summary: " in `output` to the end of its line; empty if there is none.
std::string SummaryLine(const std::string& output);
// The whole number after " key=" in the summary line, or -1 when the key or the line is missing.
int SummaryValue(const std::string& output, const std::string& key);

} // namespace ew::testkit
