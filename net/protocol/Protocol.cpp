/*
 * Turns messages into bytes and back, with one Fields list per message naming its members in
 * order. Encoding visits the variant, writes the type number, then passes each listed field
 * through WriteField and ToWire into an array for Encode. Decoding runs the other way: Decode
 * builds a tree, MessageFromValue finds the type in kTypes, and ReadByIndex picks the ReadAs that
 * fills the struct through a Reader. Stream and Rpc also have a shorter path, where a scan checks
 * the bytes in place and records offsets, and a second function splices those ranges behind a new
 * header. That path spells out the field order by hand, so it must change together with Fields.
 */
#include "net/protocol/Protocol.h"

#include "net/wire/Scan.h"

#include <fmt/format.h>

#include <tuple>
#include <type_traits>

namespace ew::net {

// Returns the first match, or null when the key is absent; a key stored with a null value gives a
// pointer to that value instead. The pointer goes into props and lasts until the vector changes.
const Value* FindProperty(const Properties& props, std::string_view key) {
    for (const auto& [k, v] : props)
        if (k == key) return &v;
    return nullptr;
}

std::string_view ErrorMessage(ErrorCode code) {
    // Without a default label a compiler can warn about an enumerator left out; a number cast to
    // ErrorCode that matches none reaches the last return.
    switch (code) {
    case ErrorCode::RoomFull: return "Room is full";
    case ErrorCode::NoSuchRoom: return "Room does not exist";
    case ErrorCode::RoomClosed: return "Room is closed";
    case ErrorCode::NameTaken: return "A room with that name already exists";
    case ErrorCode::WrongPassword: return "Wrong password";
    case ErrorCode::UserIdInRoom: return "That user is already in the room";
    case ErrorCode::InvalidOperation: return "Operation not allowed now";
    case ErrorCode::BadRequest: return "Bad request";
    case ErrorCode::UnknownAppVersion: return "Application version not served here";
    case ErrorCode::InvalidTicket: return "Login ticket does not prove the user id";
    case ErrorCode::RegistryUnavailable: return "Rooms cannot be created or found now";
    }
    return "Unknown error";
}

namespace {

// ---- fields of each message, in wire order (one list serves writing and reading)
using namespace msg;
// A text that may end a message: written only when not empty, read only when present, so
// messages written before it existed still decode.
struct OptionalLast {
    std::string& text;
};
// The tuple holds references to the members but OptionalLast by value, as std::tie cannot hold a
// temporary. The const matters: std::apply hands that element over as an rvalue, which the auto&
// parameter in ReadAs can bind to only when it is const.
auto Fields(Hello& m) {
    return std::tuple<std::int32_t&, std::string&, std::string&, std::string&, const OptionalLast>(
        m.protocolVersion, m.appVersion, m.userId, m.nickname, OptionalLast{m.ticket});
}
auto Fields(JoinLobby& m) { return std::tie(m.lobby); }
// An empty tuple makes the message just [type]; in ReadAs the && fold over no fields yields true.
auto Fields(LeaveLobby&) { return std::tie(); }
auto Fields(CreateRoom& m) {
    return std::tuple<std::string&, RoomOptions&, std::optional<std::string>&, const OptionalLast>(
        m.name, m.options, m.secret, OptionalLast{m.joinToken});
}
auto Fields(JoinRoom& m) {
    return std::tuple<std::string&, std::optional<std::string>&, const OptionalLast>(m.name, m.secret,
                                                                                     OptionalLast{m.joinToken});
}
auto Fields(JoinOrCreateRoom& m) {
    return std::tuple<std::string&, RoomOptions&, std::optional<std::string>&, const OptionalLast>(
        m.name, m.options, m.secret, OptionalLast{m.joinToken});
}
auto Fields(LeaveRoom&) { return std::tie(); }
auto Fields(SetNickname& m) { return std::tie(m.nickname); }
auto Fields(LoadScene& m) { return std::tie(m.sceneIndex); }
auto Fields(Instantiate& m) { return std::tie(m.viewId, m.templatePath, m.position, m.rotation, m.group, m.data); }
auto Fields(Destroy& m) { return std::tie(m.viewId); }
// ScanRpc reads these six fields in this order and expects seven items with the type.
auto Fields(Rpc& m) { return std::tie(m.viewId, m.name, m.target, m.targetActor, m.buffered, m.args); }
// ScanStream reads these three by hand, and StreamDataFrom copies them as one block, so they must
// stay in the same order as the fields after sender in StreamData.
auto Fields(Stream& m) { return std::tie(m.viewId, m.sequence, m.values); }
auto Fields(RaiseEvent& m) { return std::tie(m.code, m.content, m.reliable, m.receivers, m.targetActors); }
auto Fields(SetRoomProperties& m) { return std::tie(m.properties); }
auto Fields(Welcome& m) { return std::tie(m.protocolVersion); }
auto Fields(Refused& m) { return std::tie(m.code, m.message); }
auto Fields(LobbyJoined& m) { return std::tie(m.lobby); }
auto Fields(LobbyLeft&) { return std::tie(); }
auto Fields(RoomList& m) { return std::tie(m.rooms); }
auto Fields(JoinedRoom& m) {
    return std::tie(m.name, m.created, m.actor, m.masterActor, m.sceneIndex, m.maxPlayers, m.isOpen, m.isVisible,
                    m.publishUserIds, m.customProperties, m.players);
}
auto Fields(OperationFailed& m) { return std::tie(m.operation, m.code, m.message); }
auto Fields(PlayerJoined& m) { return std::tie(m.player); }
auto Fields(PlayerLeft& m) { return std::tie(m.actor); }
auto Fields(MasterChanged& m) { return std::tie(m.actor); }
auto Fields(NicknameChanged& m) { return std::tie(m.actor, m.nickname); }
auto Fields(SceneChanged& m) { return std::tie(m.sceneIndex); }
auto Fields(Instantiated& m) {
    return std::tie(m.viewId, m.owner, m.templatePath, m.position, m.rotation, m.group, m.data);
}
auto Fields(Destroyed& m) { return std::tie(m.viewId); }
// RpcCallFrom writes this layout directly as bytes, five items with the type.
auto Fields(RpcCall& m) { return std::tie(m.sender, m.viewId, m.name, m.args); }
auto Fields(StreamData& m) { return std::tie(m.sender, m.viewId, m.sequence, m.values); }
auto Fields(Event& m) { return std::tie(m.sender, m.code, m.content); }
auto Fields(LeftRoom& m) { return std::tie(m.cause); }
auto Fields(RoomPropertiesChanged& m) { return std::tie(m.properties); }
auto Fields(Redirect& m) { return std::tie(m.operation, m.room, m.host, m.port, m.joinToken); }

// ---- writing
Value ToWire(std::int32_t v) { return Value(v); }
Value ToWire(std::uint8_t v) { return Value(v); }
Value ToWire(bool v) { return Value(v); }
Value ToWire(const std::string& v) { return Value(v); }
Value ToWire(const ew::Vector3& v) { return Value(v); }
Value ToWire(const ew::Quaternion& v) { return Value(v); }
Value ToWire(const ValueArray& v) { return Value(v); }
Value ToWire(const Value& v) { return v; }
// Each enum field travels as one byte, so its values must fit 0 to 255. The message type does not
// pass through here: EncodeAs writes it as an int.
template <typename E>
    requires std::is_enum_v<E>
Value ToWire(E e) { return Value(static_cast<std::uint8_t>(e)); }
// No value becomes null, which keeps an absent text apart from an empty one.
Value ToWire(const std::optional<std::string>& v) { return v ? Value(*v) : Value(); }
// Each property becomes a two-item array, in the order of the list. Properties is itself a vector,
// and this overload wins over the vector template because it is not a template.
Value ToWire(const Properties& props) {
    ValueArray out;
    out.reserve(props.size());
    for (const auto& [k, v] : props) out.push_back(ValueArray{Value(k), v});
    return out;
}
Value ToWire(const LobbyKey&) = delete; // spans two fields, see WriteField
// The reader takes these by position and insists on three items, so a new member has to go into
// both functions.
Value ToWire(const PlayerInfo& p) { return ValueArray{Value(p.actor), Value(p.nickname), Value(p.userId)}; }
Value ToWire(const RoomListing& r) {
    return ValueArray{Value(r.name), Value(r.playerCount), Value(r.maxPlayers), Value(r.isOpen),
                      Value(r.isProtected), ToWire(r.lobbyProperties)};
}
// The overloads for item types stand above this template on purpose of lookup: argument-dependent
// lookup does not look into the unnamed namespace for a type declared in ew::net, so a ToWire
// declared further down would not be found.
template <typename T>
Value ToWire(const std::vector<T>& items) {
    ValueArray out;
    out.reserve(items.size());
    for (const T& item : items) out.push_back(ToWire(item));
    return out;
}
// Nested as one array of eight items, with the lobby key spread over the last two. The matching
// FromWire checks for exactly eight.
Value ToWire(const RoomOptions& o) {
    return ValueArray{Value(o.maxPlayers), Value(o.isVisible), Value(o.isOpen), Value(o.publishUserIds),
                      ToWire(o.customProperties), ToWire(o.lobbyProperties), Value(o.lobby.name),
                      ToWire(o.lobby.type)};
}

template <typename T>
void WriteField(ValueArray& out, const T& v) { out.push_back(ToWire(v)); }
// A Hello has five items without a ticket and six with one. This works at the end only: anywhere
// else, leaving the item out would shift the fields behind it.
void WriteField(ValueArray& out, const OptionalLast& v) {
    if (!v.text.empty()) out.push_back(Value(v.text));
}
// Adds two items to the message array, so JoinLobby is [2, name, type] rather than a nested pair.
void WriteField(ValueArray& out, const LobbyKey& k) {
    out.push_back(Value(k.name));
    out.push_back(ToWire(k.type));
}

// ---- reading
struct Reader {
    // Refers to the caller's array, which must outlive the reader.
    const ValueArray& items;
    std::size_t next = 1; // after the type
    std::string error;

    // Moves past the field it returns; once the items run out it records an error and stays where
    // it is.
    const Value* Take() {
        if (next >= items.size()) {
            Fail("missing field");
            return nullptr;
        }
        return &items[next++];
    }
    // Keeps the first error, so a later one cannot hide the cause. After a Take, next - 1 is the
    // slot just taken: the first field behind the type is field 1, and trouble deep inside a
    // nested array is reported under the message field that holds it. Returns false so that
    // callers can return the call itself.
    bool Fail(std::string why) {
        if (error.empty()) error = fmt::format("field {}: {}", next - 1, why);
        return false;
    }
};

bool FromWire(Reader& r, const Value& v, std::int32_t& out) {
    if (!v.AsInt()) return r.Fail("expected int");
    out = *v.AsInt();
    return true;
}
bool FromWire(Reader& r, const Value& v, std::uint8_t& out) {
    if (!v.AsByte()) return r.Fail("expected byte");
    out = *v.AsByte();
    return true;
}
bool FromWire(Reader& r, const Value& v, bool& out) {
    if (!v.AsBool()) return r.Fail("expected bool");
    out = *v.AsBool();
    return true;
}
bool FromWire(Reader& r, const Value& v, std::string& out) {
    if (!v.AsString()) return r.Fail("expected string");
    out = *v.AsString();
    return true;
}
bool FromWire(Reader& r, const Value& v, ew::Vector3& out) {
    if (!v.AsVector3()) return r.Fail("expected Vector3");
    out = *v.AsVector3();
    return true;
}
bool FromWire(Reader& r, const Value& v, ew::Quaternion& out) {
    if (!v.AsQuaternion()) return r.Fail("expected Quaternion");
    out = *v.AsQuaternion();
    return true;
}
bool FromWire(Reader& r, const Value& v, ValueArray& out) {
    if (!v.AsArray()) return r.Fail("expected array");
    out = *v.AsArray();
    return true;
}
bool FromWire(Reader&, const Value& v, Value& out) {
    out = v;
    return true;
}
// Null clears the target, so a value it held before does not survive.
bool FromWire(Reader& r, const Value& v, std::optional<std::string>& out) {
    if (v.IsNull()) {
        out.reset();
        return true;
    }
    if (!v.AsString()) return r.Fail("expected string or null");
    out = *v.AsString();
    return true;
}

// Highest value FromWire accepts for an enum. An enum without its own entry gets 0 and would have
// all but its first value refused, so a new enum field or a new enumerator needs a change here.
template <typename E> constexpr std::uint8_t kEnumMax = 0;
template <> constexpr std::uint8_t kEnumMax<LobbyType> = 1;
template <> constexpr std::uint8_t kEnumMax<RpcTarget> = 3;
template <> constexpr std::uint8_t kEnumMax<EventReceivers> = 2;
template <> constexpr std::uint8_t kEnumMax<Operation> = 3;

template <typename E>
    requires std::is_enum_v<E>
bool FromWire(Reader& r, const Value& v, E& out) {
    if (!v.AsByte()) return r.Fail("expected byte");
    const std::uint8_t raw = *v.AsByte();
    // The check precedes the cast so that no enum holds a value outside its enumerators: for
    // RpcTarget 3 passes and 4 is refused. Operation starts at 1, so it also refuses 0.
    if (raw > kEnumMax<E> || (std::is_same_v<E, Operation> && raw == 0)) return r.Fail("value out of range");
    out = static_cast<E>(raw);
    return true;
}

bool FromWire(Reader& r, const Value& v, Properties& out) {
    const ValueArray* pairs = v.AsArray();
    if (!pairs) return r.Fail("expected properties");
    out.clear();
    for (const Value& pair : *pairs) {
        const ValueArray* kv = pair.AsArray();
        if (!kv || kv->size() != 2 || !(*kv)[0].AsString()) return r.Fail("expected [key, value]");
        const std::string& key = *(*kv)[0].AsString();
        // FindProperty stops at the first match, so a second entry with the same key would never
        // be seen; the whole message is refused instead. The key comes from the message and is
        // quoted before it enters the error text.
        if (FindProperty(out, key)) return r.Fail(fmt::format("property {} twice", QuotedForLog(key)));
        out.emplace_back(key, (*kv)[1]);
    }
    return true;
}

bool FromWire(Reader& r, const Value& v, PlayerInfo& out) {
    const ValueArray* a = v.AsArray();
    // The size is checked before any index is used, and a longer array is refused as well as a
    // shorter one.
    if (!a || a->size() != 3) return r.Fail("expected player");
    return FromWire(r, (*a)[0], out.actor) && FromWire(r, (*a)[1], out.nickname) &&
           FromWire(r, (*a)[2], out.userId);
}

bool FromWire(Reader& r, const Value& v, RoomListing& out) {
    const ValueArray* a = v.AsArray();
    if (!a || a->size() != 6) return r.Fail("expected room");
    return FromWire(r, (*a)[0], out.name) && FromWire(r, (*a)[1], out.playerCount) &&
           FromWire(r, (*a)[2], out.maxPlayers) && FromWire(r, (*a)[3], out.isOpen) &&
           FromWire(r, (*a)[4], out.isProtected) && FromWire(r, (*a)[5], out.lobbyProperties);
}

// A bad item stops the loop with out partly filled; ReadAs then returns the error and drops the
// message it was filling.
template <typename T>
bool FromWire(Reader& r, const Value& v, std::vector<T>& out) {
    const ValueArray* a = v.AsArray();
    if (!a) return r.Fail("expected array");
    out.clear();
    out.reserve(a->size());
    for (const Value& item : *a) {
        T t{};
        if (!FromWire(r, item, t)) return false;
        out.push_back(std::move(t));
    }
    return true;
}

bool FromWire(Reader& r, const Value& v, RoomOptions& out) {
    const ValueArray* a = v.AsArray();
    // The eight slots must match the order in ToWire for RoomOptions; the last two rebuild the
    // lobby key.
    if (!a || a->size() != 8) return r.Fail("expected room options");
    return FromWire(r, (*a)[0], out.maxPlayers) && FromWire(r, (*a)[1], out.isVisible) &&
           FromWire(r, (*a)[2], out.isOpen) && FromWire(r, (*a)[3], out.publishUserIds) &&
           FromWire(r, (*a)[4], out.customProperties) && FromWire(r, (*a)[5], out.lobbyProperties) &&
           FromWire(r, (*a)[6], out.lobby.name) && FromWire(r, (*a)[7], out.lobby.type);
}

template <typename T>
bool ReadField(Reader& r, T& out) {
    const Value* v = r.Take();
    return v && FromWire(r, *v, out);
}
// Takes two slots of the message, mirroring WriteField.
bool ReadField(Reader& r, LobbyKey& out) { return ReadField(r, out.name) && ReadField(r, out.type); }
// With no item left this succeeds and the text keeps its default, empty. An item that is present
// must still be a string.
bool ReadField(Reader& r, const OptionalLast& out) { return r.next >= r.items.size() || ReadField(r, out.text); }

template <typename M>
Bytes EncodeAs(const M& m) {
    ValueArray out;
    out.push_back(Value(static_cast<std::int32_t>(TypeOf(Message(m)))));
    // Fields takes a mutable message because reading shares it. The const_cast changes nothing:
    // the lambda sees each field as const and just copies it into the array.
    std::apply([&](const auto&... f) { (WriteField(out, f), ...); }, Fields(const_cast<M&>(m)));
    return Encode(Value(std::move(out)));
}

// Fills a default-built message field by field, and hands it out only after the whole array has
// been used up.
template <typename M>
MessageResult ReadAs(const ValueArray& items) {
    M m{};
    Reader r{items};
    // The fold runs left to right and stops at the first failure, which the order of the Take
    // calls and the error text rely on.
    const bool ok = std::apply([&](auto&... f) { return (ReadField(r, f) && ...); }, Fields(m));
    MessageResult result;
    if (!ok) {
        result.error = r.error;
        return result;
    }
    // For Destroy, [11, 5, 6] reads one field and leaves next at 2 of 3 items, so it is refused
    // with "1 extra fields".
    if (r.next != items.size()) {
        result.error = fmt::format("{} extra fields", items.size() - r.next);
        return result;
    }
    result.message = std::move(m);
    return result;
}

// Must list the types in the order of the Message variant, since a position here serves as the
// variant index in TypeOf and ReadByIndex.
constexpr MsgType kTypes[] = {
    MsgType::Hello, MsgType::JoinLobby, MsgType::LeaveLobby, MsgType::CreateRoom, MsgType::JoinRoom,
    MsgType::JoinOrCreateRoom, MsgType::LeaveRoom, MsgType::SetNickname, MsgType::LoadScene,
    MsgType::Instantiate, MsgType::Destroy, MsgType::Rpc, MsgType::Stream, MsgType::RaiseEvent,
    MsgType::SetRoomProperties, MsgType::Welcome, MsgType::Refused, MsgType::LobbyJoined, MsgType::LobbyLeft,
    MsgType::RoomList, MsgType::JoinedRoom, MsgType::OperationFailed, MsgType::PlayerJoined,
    MsgType::PlayerLeft, MsgType::MasterChanged, MsgType::NicknameChanged, MsgType::SceneChanged,
    MsgType::Instantiated, MsgType::Destroyed, MsgType::RpcCall, MsgType::StreamData, MsgType::Event,
    MsgType::LeftRoom, MsgType::RoomPropertiesChanged, MsgType::Redirect,
};
// Catches a message added to one list and not the other; two swapped entries have the same count
// and pass.
static_assert(std::size(kTypes) == std::variant_size_v<Message>);

template <std::size_t I = 0>
MessageResult ReadByIndex(std::size_t index, const ValueArray& items) {
    if constexpr (I == std::variant_size_v<Message>) {
        return MessageResult{std::nullopt, "unknown message type"};
    } else {
        if (index == I) return ReadAs<std::variant_alternative_t<I, Message>>(items);
        return ReadByIndex<I + 1>(index, items);
    }
}

} // namespace

// The message must hold an alternative, as a valueless variant has no index into kTypes.
MsgType TypeOf(const Message& message) { return kTypes[message.index()]; }

std::string_view MsgTypeName(MsgType type) {
    // Runs parallel to kTypes, so a new message needs its name at the same position.
    static constexpr std::string_view kNames[] = {
        "Hello", "JoinLobby", "LeaveLobby", "CreateRoom", "JoinRoom", "JoinOrCreateRoom", "LeaveRoom",
        "SetNickname", "LoadScene", "Instantiate", "Destroy", "Rpc", "Stream", "RaiseEvent",
        "SetRoomProperties", "Welcome", "Refused", "LobbyJoined", "LobbyLeft", "RoomList", "JoinedRoom",
        "OperationFailed", "PlayerJoined", "PlayerLeft", "MasterChanged", "NicknameChanged", "SceneChanged",
        "Instantiated", "Destroyed", "RpcCall", "StreamData", "Event", "LeftRoom", "RoomPropertiesChanged",
        "Redirect",
    };
    for (std::size_t i = 0; i < std::size(kTypes); ++i)
        if (kTypes[i] == type) return kNames[i];
    return "unknown";
}

Bytes EncodeMessage(const Message& message) {
    return std::visit([](const auto& m) { return EncodeAs(m); }, message);
}

MessageResult MessageFromValue(const Value& value) {
    const ValueArray* items = value.AsArray();
    // The order of the tests matters: item 0 is touched only once the array is known to exist and
    // to hold something.
    if (!items || items->empty() || !(*items)[0].AsInt()) return MessageResult{std::nullopt, "not a message"};
    // MsgType has a fixed underlying type, so the cast is defined for any int; a number that names
    // no message falls out of the search below.
    const auto type = static_cast<MsgType>(*(*items)[0].AsInt());
    for (std::size_t i = 0; i < std::size(kTypes); ++i)
        if (kTypes[i] == type) return ReadByIndex(i, *items);
    return MessageResult{std::nullopt, fmt::format("unknown message type {}", *(*items)[0].AsInt())};
}

std::optional<MsgType> PeekMessageType(std::span<const std::uint8_t> bytes) {
    // An array header (fixarray, array16 or array32) with at least one item, then a msgpack integer.
    std::size_t at = 0;
    // Reads n bytes as a big-endian number, so 00 03 gives 3, or returns none and leaves the
    // position alone when fewer remain. The position never passes the end, so the unsigned
    // subtraction cannot wrap.
    auto take = [&](std::size_t n) -> std::optional<std::uint64_t> {
        if (bytes.size() - at < n) return std::nullopt;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | bytes[at + i];
        at += n;
        return v;
    };
    const auto head = take(1);
    if (!head) return std::nullopt;
    std::optional<std::uint64_t> count;
    // A fixarray keeps its count in the low four bits: 0x95 means five items. Any other first byte
    // leaves count unset, and the message has no readable type.
    if (*head >= 0x90 && *head <= 0x9f) count = *head & 0x0f;
    else if (*head == 0xdc) count = take(2);
    else if (*head == 0xdd) count = take(4);
    if (!count || *count == 0) return std::nullopt;
    const auto kind = take(1);
    if (!kind) return std::nullopt;
    std::optional<std::uint64_t> type;
    // Values up to 0x7f are the number itself. Signed forms are read as unsigned too: a negative
    // one comes out as 128 or more, above the highest message type, and so matches nothing.
    if (*kind <= 0x7f) type = *kind;
    else if (*kind == 0xcc || *kind == 0xd0) type = take(1);
    else if (*kind == 0xcd || *kind == 0xd1) type = take(2);
    else if (*kind == 0xce || *kind == 0xd2) type = take(4);
    else if (*kind == 0xcf || *kind == 0xd3) type = take(8); // the decoder takes these widths too
    if (!type || *type > 0xff) return std::nullopt; // every message type fits one byte
    for (MsgType known : kTypes)
        if (static_cast<std::uint64_t>(known) == *type) return known;
    return std::nullopt;
}

std::optional<StreamFields> ScanStream(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    // The scanner moves forward with every call, so the calls below must follow the field order of
    // Stream.
    WireScanner scan(bytes, limits);
    std::uint32_t count = 0;
    std::int32_t type = 0;
    StreamFields fields;
    ValueType values = ValueType::Null;
    // Four items are the type and the three fields. The || chain stops at the first failure, so
    // count and type are compared only after they have been read.
    if (!scan.ArrayHeader(count, 0) || count != 4 || !scan.Int(type) || type != static_cast<std::int32_t>(MsgType::Stream))
        return std::nullopt;
    // Taken right after the type, so that the relay can replace the type and keep everything from
    // the view id on.
    fields.fieldsAt = scan.Offset();
    // The values are passed over as one item and must be an array; Done then refuses bytes left
    // behind the message.
    if (!scan.Int(fields.viewId) || !scan.Int(fields.sequence) || !scan.Skip(1, &values) ||
        values != ValueType::Array || !scan.Done())
        return std::nullopt;
    return fields;
}

Bytes StreamDataFrom(std::int32_t sender, std::span<const std::uint8_t> stream, const StreamFields& fields) {
    // The offset must come from ScanStream on these same bytes. One copy is enough because both
    // messages end in view id, sequence and values.
    const std::span<const std::uint8_t> rest = stream.subspan(fields.fieldsAt);
    Bytes out;
    out.reserve(8 + rest.size());
    // A msgpack fixarray header, 0x90 plus five items; it must agree with the number of fields
    // written below.
    out.push_back(0x95); // [type, sender, viewId, sequence, values]
    AppendInt(out, static_cast<std::int32_t>(MsgType::StreamData));
    AppendInt(out, sender);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::optional<RpcFields> ScanRpc(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    WireScanner scan(bytes, limits);
    std::uint32_t count = 0, args = 0;
    std::int32_t type = 0;
    std::uint8_t target = 0;
    RpcFields fields;
    // Seven items are the type and the six fields of Rpc.
    if (!scan.ArrayHeader(count, 0) || count != 7 || !scan.Int(type) || type != static_cast<std::int32_t>(MsgType::Rpc))
        return std::nullopt;
    fields.fieldsAt = scan.Offset();
    if (!scan.Int(fields.viewId) || !scan.String(fields.name)) return std::nullopt;
    // Marks the end of the part worth copying: target, target actor and the buffered flag come
    // next, and receivers do not get them.
    fields.nameEnd = scan.Offset();
    // Tested as a raw byte before the cast. The bound has to move together with kEnumMax for
    // RpcTarget if a target is added.
    if (!scan.Byte(target) || target > static_cast<std::uint8_t>(RpcTarget::Player) || !scan.Int(fields.targetActor) ||
        !scan.Bool(fields.buffered))
        return std::nullopt;
    fields.target = static_cast<RpcTarget>(target);
    // Taken before the array header is read, so the copied range begins with that header and is a
    // complete array.
    fields.argsAt = scan.Offset();
    if (!scan.ArrayHeader(args, 1)) return std::nullopt;
    fields.argCount = args;
    // Every argument is walked, since Done can hold only at the end of the message, but just the
    // first eight kinds are stored. With ten arguments args is full, argCount is 10 and Listed
    // returns an empty span.
    for (std::uint32_t i = 0; i < args; ++i) {
        ArgKind kind;
        if (!scan.Skip(2, &kind.type, &kind.items)) return std::nullopt;
        if (i < RpcFields::kListedArgs) fields.args[i] = kind;
    }
    if (!scan.Done()) return std::nullopt;
    return fields;
}

Bytes RpcCallFrom(std::int32_t sender, std::span<const std::uint8_t> rpc, const RpcFields& fields) {
    // Two ranges are cut because the fields between them stay behind: [12, 7, "Hit", 0, 0, false,
    // [5]] from sender 3 becomes [114, 3, 7, "Hit", [5]]. The offsets must belong to these bytes.
    const std::span<const std::uint8_t> viewAndName = rpc.subspan(fields.fieldsAt, fields.nameEnd - fields.fieldsAt);
    const std::span<const std::uint8_t> args = rpc.subspan(fields.argsAt);
    Bytes out;
    out.reserve(8 + viewAndName.size() + args.size());
    out.push_back(0x95); // [type, sender, viewId, name, args]
    AppendInt(out, static_cast<std::int32_t>(MsgType::RpcCall));
    AppendInt(out, sender);
    out.insert(out.end(), viewAndName.begin(), viewAndName.end());
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

// The limits apply while the tree is built; a failure there returns the decoder's own error, and
// the message rules are checked only on a complete tree.
MessageResult DecodeMessage(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    DecodeResult decoded = Decode(bytes, limits);
    if (!decoded) return MessageResult{std::nullopt, decoded.error};
    return MessageFromValue(*decoded.value);
}

} // namespace ew::net
