#include "testkit/ProcessFiles.h"

#include "testkit/ChildProcess.h"

#include <unistd.h>

#include <regex>

namespace ew::testkit {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& name, Start start)
    : path(fs::temp_directory_path() / ("emberwild-" + name + "-" + std::to_string(::getpid()))) {
    if (start == Start::Made) fs::create_directories(path);
}

TempFolder::~TempFolder() {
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
    std::smatch m;
    const std::regex pattern("summary: .* " + key + "=(-?[0-9]+)");
    if (!std::regex_search(output, m, pattern)) return -1;
    return std::stoi(m[1]);
}

} // namespace ew::testkit
