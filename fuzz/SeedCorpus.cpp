// Writes the fuzzers' seed corpus from valid encodings made by the game's own encoders:
//   fuzz_seeds <corpus folder>    (fuzz/corpus in the source tree)
#include "game/core/RemoteProcedures.h"
#include "game/items/ItemDatabase.h"
#include "game/items/ItemDatabaseJson.h"
#include "game/items/ItemHolder.h"
#include "game/items/ItemRecordText.h"
#include "game/items/SavableItem.h"
#include "net/protocol/Protocol.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace net = ew::net;
using net::Value;
using net::ValueArray;

class Corpus {
public:
    explicit Corpus(fs::path root) : m_Root(std::move(root)) {}

    void Add(const std::string& target, const std::string& name, const std::string& bytes) {
        const fs::path folder = m_Root / target;
        fs::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    void Add(const std::string& target, const std::string& name, const net::Bytes& bytes) {
        Add(target, name, std::string(bytes.begin(), bytes.end()));
    }

private:
    fs::path m_Root;
};

std::string Text(const net::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A value each argument kind accepts.
Value Sample(const net::ArgType& type) {
    using net::ValueType;
    auto one = [](ValueType kind) -> Value {
        switch (kind) {
        case ValueType::Null: return Value();
        case ValueType::Bool: return Value(true);
        case ValueType::Byte: return Value(std::uint8_t{7});
        case ValueType::Int: return Value(std::int32_t{3});
        case ValueType::Float: return Value(1.5f);
        case ValueType::String: return Value("Wooden Wall");
        case ValueType::Vector3: return Value(ew::Vector3{1.f, 2.f, 3.f});
        case ValueType::Quaternion: return Value(ew::Quaternion{1.f, 0.f, 0.f, 0.f});
        case ValueType::Array: return Value(ValueArray{Value(std::int32_t{1}), Value("x")});
        }
        return Value();
    };
    if (type.element) return Value(ValueArray{one(*type.element), one(*type.element)});
    return one(type.type);
}

void WireSeeds(Corpus& corpus) {
    const std::vector<std::pair<std::string, Value>> values = {
        {"null", Value()},
        {"bool", Value(false)},
        {"byte", Value(std::uint8_t{200})},
        {"int_small", Value(std::int32_t{5})},
        {"int_negative", Value(std::int32_t{-70000})},
        {"int_large", Value(std::int32_t{2000000000})},
        {"float", Value(0.25f)},
        {"string", Value("h\xc3\xa9llo")},
        {"vector3", Value(ew::Vector3{1.f, -2.f, 3.5f})},
        {"quaternion", Value(ew::Quaternion{0.7f, 0.f, 0.7f, 0.f})},
        {"nested", Value(ValueArray{Value(ValueArray{Value(true), Value(std::int32_t{1})}), Value("a"), Value()})},
    };
    for (const auto& [name, value] : values) corpus.Add("fuzz_wire_decode", name, net::Encode(value));
}

std::vector<std::pair<std::string, net::Message>> ClientMessages() {
    net::RoomOptions options;
    options.maxPlayers = 8;
    options.customProperties = {{"mode", Value("survival")}, {"day", Value(std::int32_t{3})}};
    options.lobbyProperties = {"mode"};
    const std::int32_t view = net::kViewIdsPerActor + 1; // the first player's first view
    return {
        {"hello", net::msg::Hello{net::kProtocolVersion, "1.2", "id-a", "alice"}},
        {"join_lobby", net::msg::JoinLobby{{"main", net::LobbyType::Default}}},
        {"leave_lobby", net::msg::LeaveLobby{}},
        {"create_room", net::msg::CreateRoom{"island", options, std::string("secret")}},
        {"join_room", net::msg::JoinRoom{"island", std::nullopt}},
        {"join_or_create", net::msg::JoinOrCreateRoom{"island", options, std::nullopt}},
        {"leave_room", net::msg::LeaveRoom{}},
        {"set_nickname", net::msg::SetNickname{"bob"}},
        {"load_scene", net::msg::LoadScene{1}},
        {"instantiate", net::msg::Instantiate{view + 1, "Campfire", {1.f, 0.f, 2.f}, {1.f, 0.f, 0.f, 0.f}, 0,
                                              ValueArray{Value(std::int32_t{4})}}},
        {"destroy", net::msg::Destroy{view}},
        {"stream", net::msg::Stream{view, 7, ValueArray{Value(ew::Vector3{1.f, 2.f, 3.f}), Value(0.5f)}}},
        {"raise_event", net::msg::RaiseEvent{3, Value(ValueArray{Value("hi")}), true, net::EventReceivers::All, {}}},
        {"raise_event_targets", net::msg::RaiseEvent{4, Value(), false, net::EventReceivers::Others, {2}}},
        {"set_properties", net::msg::SetRoomProperties{{{"day", Value(std::int32_t{4})}, {"mode", Value()}}}},
    };
}

void MessageSeeds(Corpus& corpus, const net::RpcTable& table) {
    for (const auto& [name, message] : ClientMessages()) {
        corpus.Add("fuzz_message_decode", name, net::EncodeMessage(message));
        corpus.Add("fuzz_server_message", name, net::EncodeMessage(message));
    }
    const std::vector<std::pair<std::string, net::Message>> serverMessages = {
        {"welcome", net::msg::Welcome{}},
        {"refused", net::msg::Refused{-4, "unknown app version"}},
        {"room_list", net::msg::RoomList{{net::RoomListing{"island", 2, 8, true, false, {{"mode", Value("x")}}}}}},
        {"joined_room", net::msg::JoinedRoom{"island", true, 1, 1, 0, 8, true, true, false, {},
                                             {net::PlayerInfo{1, "alice", "id-a"}}}},
        {"operation_failed", net::msg::OperationFailed{net::Operation::JoinRoom, 32758, "no such room"}},
        {"instantiated", net::msg::Instantiated{100001, 1, "Player", {0.f, 1.f, 0.f}, {1.f, 0.f, 0.f, 0.f}, 0, {}}},
        {"rpc_call", net::msg::RpcCall{1, 100001, "SetAimRPC", ValueArray{Value(true)}}},
        {"event", net::msg::Event{2, 9, Value(std::int32_t{1})}},
        {"left_room", net::msg::LeftRoom{"Kicked"}},
    };
    for (const auto& [name, message] : serverMessages) corpus.Add("fuzz_message_decode", name, net::EncodeMessage(message));

    // One call of every procedure with arguments it accepts, on the master's own view.
    const std::int32_t view = net::kViewIdsPerActor + 1;
    std::uint8_t index = 0;
    for (const auto& [name, signatures] : table.All()) {
        ValueArray args;
        for (const net::ArgType& type : signatures.front().args) args.push_back(Sample(type));
        const std::string fileName = fmt::format("{:02}_{}", index, name);
        corpus.Add("fuzz_rpc_args", fileName, std::string(1, static_cast<char>(index)) + Text(net::Encode(Value(args))));
        const net::RpcTarget target = name == "KickRPC" ? net::RpcTarget::Player : net::RpcTarget::Others;
        corpus.Add("fuzz_server_message", "rpc_" + name,
                   net::EncodeMessage(net::msg::Rpc{view, name, target, 2, target == net::RpcTarget::Others, args}));
        ++index;
    }
}

void ItemSeeds(Corpus& corpus, const fs::path& itemsJson) {
    std::ifstream in(itemsJson);
    const nlohmann::json full = nlohmann::json::parse(in);

    // A small database with every property kind the game uses: the first item of each category and
    // any item with a kind not seen yet, without recipes (they could name items left out).
    nlohmann::json small = {{"properties", full["properties"]}, {"categories", nlohmann::json::array()}};
    std::set<std::string> kinds;
    for (const auto& category : full["categories"]) {
        nlohmann::json items = nlohmann::json::array();
        for (const auto& item : category["items"]) {
            bool fresh = items.empty();
            for (const auto& property : item.value("properties", nlohmann::json::array()))
                fresh = kinds.insert(property["type"].get<std::string>()).second || fresh;
            if (!fresh) continue;
            nlohmann::json kept = item;
            kept.erase("recipe");
            kept.erase("isCraftable");
            items.push_back(kept);
        }
        small["categories"].push_back({{"name", category["name"]}, {"items", items}});
    }
    const std::string smallText = small.dump();
    std::string error;
    const auto database = ew::game::ParseItemDatabaseJson(smallText, error);
    if (!database) throw std::runtime_error("the small item database does not load: " + error);
    corpus.Add("fuzz_items_json", "small_database.json", smallText);
    corpus.Add("fuzz_items_json", "recipe.json", R"({"properties":[],"categories":[{"name":"Resources","items":[)"
               R"({"name":"Wood","stackSize":64},{"name":"Stick","stackSize":64,"isCraftable":true,)"
               R"("recipe":{"duration":1,"requiredItems":[{"name":"Wood","amount":1}]},"purchase":{"price":4,"amount":2}}]}]})");

    // Records written by the record writer: a few holders with stacks and worn-down tools.
    std::string fullError;
    const auto game = ew::game::LoadItemDatabaseFile(itemsJson, fullError);
    if (!game) throw std::runtime_error("items.json does not load: " + fullError);
    ew::game::ItemHolderList holders;
    for (int i = 0; i < 8; ++i) {
        holders.push_back(std::make_shared<ew::game::ItemHolder>());
        holders.back()->SetIndex(i);
    }
    for (int i = 0; i < 8; i += 2) {
        const auto data = game->GetItemById(i * 3 % game->GetItemCount());
        holders[static_cast<std::size_t>(i)]->SetItem(std::make_shared<ew::game::SavableItem>(data, 1));
    }
    const std::string record = ew::game::ItemRecordText::Write(holders);
    corpus.Add("fuzz_item_record", "inventory", std::string(1, '\x08') + record);
    corpus.Add("fuzz_item_record", "equipment", std::string(1, static_cast<char>(0x80 | 8)) + record);
    corpus.Add("fuzz_item_record", "empty", std::string(1, '\x04') + "-1,-1,-1,-1,|-1,-1,-1,-1,|-1,-1,-1,-1,");
}

void RichTextSeeds(Corpus& corpus) {
    corpus.Add("fuzz_rich_text", "colour_name", "<color=yellow>Axe</color> has been dismantled");
    corpus.Add("fuzz_rich_text", "colour_hex", "<color=#57D957>Bob:</color> hi <color=#FFEB04AA>x</color>");
    corpus.Add("fuzz_rich_text", "styles", "<b>bold</b> <i>it</i> <size=20>big</size> <b><i>both</i></b>");
    corpus.Add("fuzz_rich_text", "unclosed", "<b>open <size=0>zero</size> </i> lines\nnext");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    try {
        Corpus corpus{fs::path(argv[1])};
        WireSeeds(corpus);
        MessageSeeds(corpus, ew::game::RemoteProcedureTable());
        ItemSeeds(corpus, EMBERWILD_ITEMS_JSON_PATH);
        RichTextSeeds(corpus);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
