// docs/protocol.md is what other clients are written from: its table of the game's procedures must
// name every procedure the server accepts, with the same argument kinds and senders.
#include "game/core/RemoteProcedures.h"
#include "net/protocol/RpcTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace ew::net;

namespace {

std::string ReadDocument() {
    const std::filesystem::path path = std::filesystem::path(EMBERWILD_SOURCE_DIR) / "docs" / "protocol.md";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, by);) out.push_back(part);
    return out;
}

std::string Trim(std::string s) {
    const auto first = s.find_first_not_of(' ');
    const auto last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// "slot int, weapon id int (−1 none)" -> "int, int": the last word of each argument, notes left out.
std::string Kinds(std::string arguments) {
    arguments = std::regex_replace(arguments, std::regex(R"(\s*\([^)]*\))"), "");
    if (Trim(arguments) == "—") return "";
    std::string out;
    for (const std::string& argument : Split(arguments, ',')) {
        const std::string words = Trim(argument);
        if (!out.empty()) out += ", ";
        out += words.substr(words.find_last_of(' ') + 1);
    }
    return out;
}

std::string Kinds(const ProcedureSignature& signature) {
    std::string out;
    for (const ArgType& a : signature.args) out += (out.empty() ? "" : ", ") + a.Name();
    return out;
}

std::string SenderWord(RpcSender sender) {
    switch (sender) {
    case RpcSender::Anyone: return "anyone";
    case RpcSender::ViewOwner: return "owner";
    case RpcSender::Master: return "master";
    }
    return "?";
}

} // namespace

TEST(ProtocolDocument, ListsEveryProcedureWithItsArgumentsAndSender) {
    const std::string doc = ReadDocument();
    ASSERT_FALSE(doc.empty()) << "docs/protocol.md not found beside the tests";
    const auto start = doc.find("## 11. The game's procedures");
    ASSERT_NE(start, std::string::npos);
    const std::string section = doc.substr(start, doc.find("\n## ", start + 1) - start);

    // "name: kinds / sender" for every row of the document and every signature of the table.
    std::multiset<std::string> documented, registered;
    for (const std::string& line : Split(section, '\n')) {
        if (line.rfind("| `", 0) != 0) continue;
        const std::vector<std::string> cells = Split(line, '|'); // "", name(s), arguments, sender, effect
        ASSERT_GE(cells.size(), 4u) << line;
        for (const std::string& name : Split(cells[1], ','))
            documented.insert(fmt::format("{}: {} / {}", std::regex_replace(Trim(name), std::regex("`"), ""),
                                          Kinds(cells[2]), Trim(cells[3])));
    }
    const RpcTable table = ew::game::RemoteProcedureTable();
    for (const auto& [name, signatures] : table.All())
        for (const ProcedureSignature& s : signatures)
            registered.insert(fmt::format("{}: {} / {}", name, Kinds(s), SenderWord(s.sender)));
    EXPECT_EQ(documented, registered);
}
