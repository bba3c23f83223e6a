/*
 * Gives a test a folder tied to its process id and picks values out of printed text.
 * LocalAddressAfter waits on a ChildProcess for a label and reads the port behind it, while
 * SummaryValue searches the line that SummaryLine cuts out.
 */
#include "testkit/ProcessFiles.h"

#include "testkit/ChildProcess.h"

#include <unistd.h>

#include <cctype>

namespace ew::testkit {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& name, Start start)
    : path(fs::temp_directory_path() / ("emberwild-" + name + "-" + std::to_string(::getpid()))) {
    if (start == Start::Made) fs::create_directories(path);
}

TempFolder::~TempFolder() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string LocalAddressAfter(ChildProcess& program, const std::string& label, double seconds) {
    if (!program.WaitFor(label, seconds)) return {};
    const std::string& out = program.Output();
    return "127.0.0.1:" + std::to_string(std::stoi(out.substr(out.find(label) + label.size())));
}

std::string SummaryLine(const std::string& output) {
    const auto at = output.find("summary: ");
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

int SummaryValue(const std::string& output, const std::string& key) {
    const std::string line = SummaryLine(output);
    // The leading space keeps "kills" from matching inside " skills=3".
    const std::string field = " " + key + "=";
    const auto at = line.rfind(field);
    if (at == std::string::npos) return -1;
    const std::string value = line.substr(at + field.size());
    // For "-5" the digit test looks at index 1, for "5" at index 0.
    const std::size_t digit = !value.empty() && value[0] == '-' ? 1 : 0;
    if (digit >= value.size() || !std::isdigit(static_cast<unsigned char>(value[digit]))) return -1;
    return std::stoi(value);
}

} // namespace ew::testkit
