// Writes the fuzzers' seed corpus from valid encodings made by the game's own encoders:
//   fuzz_seeds <corpus folder>    (fuzz/corpus in the source tree)
#include "engine/base/NumberText.h"
#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Preferences.h"
#include "game/core/RemoteProcedures.h"
#include "game/frontend/SetButtonsManager.h"
#include "game/items/ItemDatabase.h"
#include "game/items/ItemDatabaseJson.h"
#include "game/items/ItemHolder.h"
#include "game/items/ItemRecordText.h"
#include "game/items/SavableItem.h"
#include "game/persistence/PlayerSave.h"
#include "game/persistence/SaveText.h"
#include "game/persistence/SceneSave.h"
#include "game/persistence/StationRecords.h"
#include "game/stations/ContainerProtocol.h"
#include "net/protocol/Protocol.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace net = ew::net;
using net::Value;
using net::ValueArray;

// Writes seeds as root/target/name, one file per seed. The target is the name of the fuzzer the
// bytes are meant for, so the same bytes can be added under several targets.
class Corpus {
public:
    explicit Corpus(fs::path root) : m_Root(std::move(root)) {}

    // Running the tool again replaces files of the same name, since opening the stream truncates
    // them, but files of seeds that were since renamed stay behind. Names must differ within a
    // target or the later seed wins.
    void Add(const std::string& target, const std::string& name, const std::string& bytes) {
        const fs::path folder = m_Root / target;
        // Does nothing when the folder exists and throws when it cannot be made, which ends the
        // run through the handler in main.
        fs::create_directories(folder);
        // Binary mode keeps a 0x0A byte in an encoding from being turned into a line ending on
        // platforms that translate text files.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    void Add(const std::string& target, const std::string& name, const net::Bytes& bytes) {
        Add(target, name, std::string(bytes.begin(), bytes.end()));
    }

private:
    fs::path m_Root;
};

// Copies by range, not as a C string, so zero bytes inside an encoding are kept.
std::string Text(const net::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A value each argument kind accepts.
Value Sample(const net::ArgType& type) {
    using net::ValueType;
    // Builds one value of a kind. A plain Array gets an int and a string, so that an untyped array
    // argument is seeded with mixed items.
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
        // Reached just for a kind outside the cases above, and gives a null value.
        return Value();
    };
    // A typed array gets two items of its element kind: an element of Float gives [1.5, 1.5].
    if (type.element) return Value(ValueArray{one(*type.element), one(*type.element)});
    return one(type.type);
}

// One file per value, holding the bare encoding with nothing in front. The numbers spread over the
// ranges: 200 does not fit a signed byte, -70000 does not fit 16 bits, and 2000000000 is close to
// the int32 limit of 2147483647. The string has five characters in six bytes, as its second one
// takes two in UTF-8.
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

// One sample of each client request listed here, with the name its seed file gets. Optional fields
// appear both ways, such as a room created with a password and one joined without, and RaiseEvent
// comes once for a receiver group and once with a list of target actors.
std::vector<std::pair<std::string, net::Message>> ClientMessages() {
    net::RoomOptions options;
    options.maxPlayers = 8;
    options.customProperties = {{"mode", Value("survival")}, {"day", Value(std::int32_t{3})}};
    options.lobbyProperties = {"mode"};
    // Destroy and Stream name this view, while Instantiate takes the id after it, so the new
    // object does not reuse the id of the view the others address.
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

// Client messages seed both the decoder and the server target; the messages a server sends go to
// the decoder alone. The procedure calls at the end are built from the table, so a procedure added
// there gets its seeds without a change here.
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
    // Counts procedures in the order the table lists them. It must advance once per procedure,
    // also if one were skipped, because the argument seeds carry it as their first byte. One byte
    // leaves room for 256 procedures before it wraps to 0.
    std::uint8_t index = 0;
    for (const auto& [name, signatures] : table.All()) {
        ValueArray args;
        // Just the first signature of a procedure is sampled, so each procedure must have at least
        // one; further overloads get no seed of their own.
        for (const net::ArgType& type : signatures.front().args) args.push_back(Sample(type));
        const std::string fileName = fmt::format("{:02}_{}", index, name);
        // Layout is one index byte, then the arguments encoded as a single array value. The
        // procedure at index 3 gives the byte 0x03 followed by the array, in a file whose name
        // starts with 03_.
        corpus.Add("fuzz_rpc_args", fileName, std::string(1, static_cast<char>(index)) + Text(net::Encode(Value(args))));
        // KickRPC is addressed to one player, actor 2, and is not buffered. The other procedures
        // go to Others and are buffered; the actor 2 is filled in for them as well.
        const net::RpcTarget target = name == "KickRPC" ? net::RpcTarget::Player : net::RpcTarget::Others;
        corpus.Add("fuzz_server_message", "rpc_" + name,
                   net::EncodeMessage(net::msg::Rpc{view, name, target, 2, target == net::RpcTarget::Others, args}));
        ++index;
    }
}

void ItemSeeds(Corpus& corpus, const fs::path& itemsJson) {
    std::ifstream in(itemsJson);
    // Parsing throws on a missing or malformed file, so the run ends with an error instead of
    // writing a partial set of item seeds.
    const nlohmann::json full = nlohmann::json::parse(in);

    // A small database with every property kind the game uses: the first item of each category and
    // any item with a kind not seen yet, without recipes (they could name items left out).
    nlohmann::json small = {{"properties", full["properties"]}, {"categories", nlohmann::json::array()}};
    // Shared by all categories: a kind met in an earlier category no longer makes an item of a
    // later one worth keeping.
    std::set<std::string> kinds;
    for (const auto& category : full["categories"]) {
        nlohmann::json items = nlohmann::json::array();
        for (const auto& item : category["items"]) {
            // True until the category has kept an item, so its first item gets in even without
            // properties. If that item has kinds A and B, a second with just A is dropped and a
            // third with A and C is kept.
            bool fresh = items.empty();
            // The insert must stand left of the ||. The other way round, an item already known to
            // be fresh would skip it, its kinds would go unrecorded, and later items would be kept
            // for kinds already covered.
            for (const auto& property : item.value("properties", nlohmann::json::array()))
                fresh = kinds.insert(property["type"].get<std::string>()).second || fresh;
            if (!fresh) continue;
            nlohmann::json kept = item;
            kept.erase("recipe");
            // Goes along with the recipe, so no kept item is marked craftable without one. Erasing
            // a key that an item lacks has no effect.
            kept.erase("isCraftable");
            items.push_back(kept);
        }
        small["categories"].push_back({{"name", category["name"]}, {"items", items}});
    }
    const std::string smallText = small.dump();
    std::string error;
    // Loads the reduced text before it is stored, so a change to items.json that breaks the
    // reduction stops the tool here and does not leave a seed the loader rejects.
    const auto database = ew::game::ParseItemDatabaseJson(smallText, error);
    if (!database) throw std::runtime_error("the small item database does not load: " + error);
    corpus.Add("fuzz_items_json", "small_database.json", smallText);
    // Covers what the small database leaves out: a recipe, whose required item is defined in the
    // same text, and a purchase entry.
    corpus.Add("fuzz_items_json", "recipe.json", R"({"properties":[],"categories":[{"name":"Resources","items":[)"
               R"({"name":"Wood","stackSize":64},{"name":"Stick","stackSize":64,"isCraftable":true,)"
               R"("recipe":{"duration":1,"requiredItems":[{"name":"Wood","amount":1}]},"purchase":{"price":4,"amount":2}}]}]})");

    // Records written by the record writer: a few holders with stacks and worn-down tools.
    std::string fullError;
    const auto game = ew::game::LoadItemDatabaseFile(itemsJson, fullError);
    if (!game) throw std::runtime_error("items.json does not load: " + fullError);
    // Eight holders numbered by position. Those at 0, 2, 4 and 6 receive one item each and the odd
    // ones stay empty, so the record mixes filled and empty entries.
    ew::game::ItemHolderList holders;
    for (int i = 0; i < 8; ++i) {
        holders.push_back(std::make_shared<ew::game::ItemHolder>());
        holders.back()->SetIndex(i);
    }
    for (int i = 0; i < 8; i += 2) {
        // Spreads the picks over the database: i of 0, 2, 4 and 6 gives ids 0, 6, 12 and 18,
        // wrapped by the item count so that a short database still yields valid ids.
        const auto data = game->GetItemById(i * 3 % game->GetItemCount());
        holders[static_cast<std::size_t>(i)]->SetItem(std::make_shared<ew::game::SavableItem>(data, 1));
    }
    const std::string record = ew::game::ItemRecordText::Write(holders);
    // The first byte is read by the fuzzer, not by the record reader: its remainder by 48 is the
    // holder count, here 8 to match the list above, and a clear top bit selects the inventory
    // reader.
    corpus.Add("fuzz_item_record", "inventory", std::string(1, '\x08') + record);
    corpus.Add("fuzz_item_record", "equipment", std::string(1, static_cast<char>(0x80 | 8)) + record);
    // Written by hand instead of by the record writer: a count byte of 4, then three groups of
    // four -1 entries split by a bar.
    corpus.Add("fuzz_item_record", "empty", std::string(1, '\x04') + "-1,-1,-1,-1,|-1,-1,-1,-1,|-1,-1,-1,-1,");
}

// A holder with that many of the named item, worn down to `durability` when it has one.
std::shared_ptr<ew::game::ItemHolder> Holding(const ew::game::ItemDatabase& database, const std::string& name, int count,
                                              float durability = -1.f) {
    auto holder = std::make_shared<ew::game::ItemHolder>();
    const auto data = database.GetItemByName(name);
    // Items are looked up by their name in items.json, so renaming one there stops the tool with
    // that name in the message.
    if (!data) throw std::runtime_error("items.json has no " + name);
    // A negative durability, the default, means the item is built without changed property values;
    // 0 still counts as a durability to set.
    if (durability < 0.f) {
        holder->SetItem(std::make_shared<ew::game::SavableItem>(data, count));
    } else {
        // The changed values live in this local list, which has to outlast the constructor call
        // that takes its address.
        const auto properties = ew::game::ChangePropertyValue(data->PropertyValues(), ew::game::kDurabilityProperty, durability);
        holder->SetItem(std::make_shared<ew::game::SavableItem>(data, count, &properties));
    }
    return holder;
}

// Puts a newline between entries and none after the last, so {"a", "", "b"} becomes a, an empty
// line, b. Empty entries must keep their line, because the saves built here are read by line
// position.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

// Placement records in the form the world save writes them, and the contents records its
// stations write, under their indices.
void WorldSaveSeeds(Corpus& corpus, const ew::game::ItemDatabase& database) {
    namespace SR = ew::game::StationRecords;
    using ew::FormatFloat;
    // Components are written by name as x/y/z/w and closed with a bar, whatever order the
    // constructor takes them in.
    auto rotation = [](const ew::Quaternion& q) {
        return FormatFloat(q.x) + "/" + FormatFloat(q.y) + "/" + FormatFloat(q.z) + "/" + FormatFloat(q.w) + "|";
    };
    const ew::Quaternion none(1.f, 0.f, 0.f, 0.f), quarter(0.7071068f, 0.f, 0.7071068f, 0.f);
    // Five parallel lines with six entries each: indices, names, positions, rotations and an id or
    // null. Entry i of each line describes the same object, so adding one means extending all
    // five. Entry 4, for example, is the Sleeping Bag, the one object here with an id.
    const std::vector<std::string> placement = {
        "0/1/2/3/4/5/",
        "Campfire/Storage Box/Anvil/Furnace/Sleeping Bag/Wooden Wall/",
        ew::game::SaveText::Join(ew::Vector3(10.5f, 2.f, -3.f)) + "|" + ew::game::SaveText::Join(ew::Vector3(4.f, 2.f, 7.f)) + "|" +
            ew::game::SaveText::Join(ew::Vector3(0.f)) + "|" + ew::game::SaveText::Join(ew::Vector3(-1.25f, 0.5f, 1e5f)) + "|" +
            ew::game::SaveText::Join(ew::Vector3(300.f, 20.f, 300.f)) + "|" + ew::game::SaveText::Join(ew::Vector3(1.f)) + "|",
        rotation(quarter) + rotation(none) + rotation(none) + rotation(quarter) + rotation(none) + rotation(none),
        "null|null|null|null|id-a|null|",
    };

    // Gaps are deliberate: holders 1 and 3 are empty, so the slot records have to cope with slots
    // that hold nothing between filled ones.
    const std::vector<std::shared_ptr<ew::game::ItemHolder>> loot = {
        Holding(database, "Wood", 12), std::make_shared<ew::game::ItemHolder>(), Holding(database, "Stone Axe", 1, 40.f),
        std::make_shared<ew::game::ItemHolder>(), Holding(database, "Cooked Meat", 3)};
    const auto wood = Holding(database, "Wood", 5), meat = Holding(database, "Raw Meat", 2);
    const auto worn = Holding(database, "Iron Axe", 1, 12.f), repaired = Holding(database, "Stone Pickaxe", 1, 100.f);
    // Four lines per station: its name, then three records, with an empty string where a line has
    // no record. The Campfire takes the first two loot holders, one filled and one empty; the
    // Storage Box takes all five; the Furnace has null holders and an empty span.
    std::vector<std::string> contents = {
        "Campfire", SR::IdAmount(wood.get()), SR::IdAmount(meat.get()), SR::SlotEntries(std::span(loot).first(2)),
        "Storage Box", "", "", SR::SlotEntries(loot),
        "Anvil", "", SR::IdDurability(worn.get()), SR::IdAmountDurability(repaired.get()),
        "Furnace", SR::IdAmount(nullptr), SR::IdAmount(nullptr), SR::SlotEntries(std::span(loot).first(0)),
    };
    std::vector<std::string> world = placement;
    // The contents follow the placement lines directly, in the order in which the four stations
    // stand in the name line.
    world.insert(world.end(), contents.begin(), contents.end());
    corpus.Add("fuzz_world_save", "world", Lines(world));
    // The same objects with no contents after them, so a reader meets stations that have no
    // records.
    corpus.Add("fuzz_world_save", "placement_only", Lines(placement));
    corpus.Add("fuzz_world_save", "anvil_empty", Lines({"0/", "Anvil/", "0/0/0|", rotation(none), "null|", "Anvil",
                                                        SR::IdAmount(nullptr), SR::IdDurability(nullptr), SR::IdAmountDurability(nullptr)}));
}

// Player records as the player save writes them: one of a living player with items in every
// collection, one of a player saved dead.
void PlayerSaveSeeds(Corpus& corpus, const ew::game::ItemDatabase& database) {
    using ew::game::PlayerSave;
    // Builds a list of count empty holders, puts the given ones at their positions and returns the
    // written record. Positions must be below count, as the access is unchecked: a count of 6
    // filled at 0, 1 and 2 leaves 3 to 5 empty.
    auto holders = [&](std::size_t count, const std::vector<std::pair<std::size_t, std::shared_ptr<ew::game::ItemHolder>>>& filled) {
        ew::game::ItemHolderList list;
        for (std::size_t i = 0; i < count; ++i) list.push_back(std::make_shared<ew::game::ItemHolder>());
        for (const auto& [at, holder] : filled) list[at] = holder;
        // Numbering comes after the replacement, because the holders made by Holding have not been
        // given an index.
        for (std::size_t i = 0; i < count; ++i) list[i]->SetIndex(static_cast<int>(i));
        return ew::game::ItemRecordText::Write(list);
    };
    ew::game::PlayerSaveData alive;
    alive.ItemData = holders(24, {{0, Holding(database, "Wood", 30)}, {5, Holding(database, "Bandage", 4)}});
    alive.EquipData = holders(4, {{0, Holding(database, "Leather Cap", 1, 20.f)}, {3, Holding(database, "Iron Boots", 1, 55.f)}});
    alive.HotbarData = holders(6, {{0, Holding(database, "Stone Axe", 1, 37.f)}, {1, Holding(database, "Torch", 1)},
                                   {2, Holding(database, "Building Plan", 1)}});
    alive.FPSItemIndex = 1;
    alive.Position = ew::game::SaveText::Join(ew::Vector3(120.5f, 14.f, -33.25f));
    alive.Rotation = ew::game::SaveText::Join(ew::Vector2(-12.5f, 270.f));
    alive.Food = 80.f;
    alive.Water = 64.5f;
    alive.Stamina = 100.f;
    alive.Health = 42.f;
    // Copied once all fields are set, so the two saves differ in health alone.
    ew::game::PlayerSaveData dead = alive;
    dead.Health = 0.f;

    for (const auto& [name, data] : {std::pair{"alive", alive}, std::pair{"dead", dead}}) {
        // A new app for each record keeps the preferences of one from showing up in the other.
        ew::App app(ew::AppOptions{.name = "seeds", .seed = 1, .consoleLog = false});
        auto& save = app.Scenes().ActiveScene().CreateObject("Player Save").AddComponent<PlayerSave>();
        // The data goes through PlayerSave into the preferences and is read back from there, so
        // the seed holds the values as the game stores them.
        save.WriteData(data);
        const ew::Preferences& prefs = app.Prefs();
        // Ten lines without keys: three item records, the selected index, position, rotation, then
        // food, water, stamina and health. A value is known just by its line, so the order is part
        // of the format.
        corpus.Add("fuzz_player_save", name,
                   Lines({prefs.GetString(PlayerSave::kItemKey), prefs.GetString(PlayerSave::kEquipKey),
                          prefs.GetString(PlayerSave::kHotbarKey), ew::FormatInt(prefs.GetInt(PlayerSave::kSelectedKey)),
                          prefs.GetString(PlayerSave::kPositionKey), prefs.GetString(PlayerSave::kRotationKey),
                          ew::FormatFloat(prefs.GetFloat(PlayerSave::kFoodKey)), ew::FormatFloat(prefs.GetFloat(PlayerSave::kWaterKey)),
                          ew::FormatFloat(prefs.GetFloat(PlayerSave::kStaminaKey)),
                          ew::FormatFloat(prefs.GetFloat(PlayerSave::kHealthKey))}));
    }
}

void LayoutSeeds(Corpus& corpus) {
    using ew::game::SetButtonsManager;
    // The last pairs probe number formatting: a negative zero, a very small value, and one just
    // under the float maximum of about 3.4028e38, which must stay finite when read back.
    corpus.Add("fuzz_button_layout", "moved",
               SetButtonsManager::LayoutText({{120.f, -45.5f}, {300.f, 80.f}, {-512.25f, 0.f}, {0.1f, -0.f}, {1e-7f, 3.4e38f}}));
    corpus.Add("fuzz_button_layout", "one", SetButtonsManager::LayoutText({{-640.f, 360.f}}));
}

// Markup samples from well formed to broken: a named colour, hex colours with six and with eight
// digits, nested styles, and finally a bold tag left open, a size of zero, a closing tag with no
// opening one and a line break.
void RichTextSeeds(Corpus& corpus) {
    corpus.Add("fuzz_rich_text", "colour_name", "<color=yellow>Axe</color> has been dismantled");
    corpus.Add("fuzz_rich_text", "colour_hex", "<color=#57D957>Bob:</color> hi <color=#FFEB04AA>x</color>");
    corpus.Add("fuzz_rich_text", "styles", "<b>bold</b> <i>it</i> <size=20>big</size> <b><i>both</i></b>");
    corpus.Add("fuzz_rich_text", "unclosed", "<b>open <size=0>zero</size> </i> lines\nnext");
}

} // namespace

// Exits with 2 on wrong usage, 1 when a step throws and 0 on success. The steps write as they go,
// so after a failure the seeds of the earlier steps are already on disk.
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
        std::string error;
        // Loaded here for the save seeds, which look items up by name. ItemSeeds reads the file
        // for itself, as it needs the raw JSON too.
        const auto items = ew::game::LoadItemDatabaseFile(EMBERWILD_ITEMS_JSON_PATH, error);
        if (!items) throw std::runtime_error("items.json does not load: " + error);
        WorldSaveSeeds(corpus, *items);
        PlayerSaveSeeds(corpus, *items);
        LayoutSeeds(corpus);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
