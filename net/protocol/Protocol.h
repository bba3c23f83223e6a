#pragma once
// The room protocol: every message is one msgpack array [type, field...] of wire values.
// docs/protocol.md describes each message; keep the two in step.
#include "net/wire/Codec.h"
#include "net/wire/Scan.h"

#include <array>
#include <span>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ew::net {

// Raised whenever a message changes shape. Separate from the game's application version.
inline constexpr std::int32_t kProtocolVersion = 1;

// View ids: scene views use 1..kViewIdsPerActor-1; a player with actor number A instantiates
// views A*kViewIdsPerActor + 1 .. (A+1)*kViewIdsPerActor - 1.
inline constexpr std::int32_t kViewIdsPerActor = 100000;
inline constexpr std::int32_t kMaxActorNumber = 21000;

inline std::int32_t ViewOwnerActor(std::int32_t viewId) { return viewId / kViewIdsPerActor; }
inline bool IsSceneView(std::int32_t viewId) { return viewId > 0 && viewId < kViewIdsPerActor; }

enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };

// Lobby-visible and custom room properties, in declared order. Absent and null differ.
using Properties = std::vector<std::pair<std::string, Value>>;
const Value* FindProperty(const Properties& props, std::string_view key);

enum class LobbyType : std::uint8_t { Default = 0, SqlLobby = 1 };

struct LobbyKey {
    std::string name;
    LobbyType type = LobbyType::Default;
    bool operator==(const LobbyKey&) const = default;
    auto operator<=>(const LobbyKey&) const = default;
};

struct RoomOptions {
    std::uint8_t maxPlayers = 0; // 0: no limit but the server's own
    bool isVisible = true;
    bool isOpen = true;
    bool publishUserIds = false;
    Properties customProperties;
    std::vector<std::string> lobbyProperties; // keys listed in the lobby
    LobbyKey lobby;
};

// Who receives a remote procedure.
enum class RpcTarget : std::uint8_t { All = 0, Others = 1, MasterClient = 2, Player = 3 };
// Who receives a custom event.
enum class EventReceivers : std::uint8_t { Others = 0, All = 1, MasterClient = 2 };

enum class Operation : std::uint8_t { CreateRoom = 1, JoinRoom = 2, JoinOrCreateRoom = 3 };

enum class ErrorCode : std::int32_t {
    RoomFull = 32765,
    NoSuchRoom = 32758,
    RoomClosed = 32764,
    NameTaken = 32766,
    WrongPassword = 32760,
    UserIdInRoom = 32750,
    InvalidOperation = -2,
    BadRequest = -3,
    UnknownAppVersion = -4, // Refused: the server holds no procedure table for that version
    InvalidTicket = -5,     // Refused: the server checks login tickets and this one does not prove the user id
    RegistryUnavailable = -6, // the shared lobby registry cannot be reached: no new rooms for now
};
std::string_view ErrorMessage(ErrorCode code);

enum class MsgType : std::int32_t {
    // client to server
    Hello = 1, JoinLobby, LeaveLobby, CreateRoom, JoinRoom, JoinOrCreateRoom, LeaveRoom,
    SetNickname, LoadScene, Instantiate, Destroy, Rpc, Stream, RaiseEvent, SetRoomProperties,
    // server to client
    Welcome = 100, Refused, LobbyJoined, LobbyLeft, RoomList, JoinedRoom, OperationFailed,
    PlayerJoined, PlayerLeft, MasterChanged, NicknameChanged, SceneChanged, Instantiated,
    Destroyed, RpcCall, StreamData, Event, LeftRoom, RoomPropertiesChanged, Redirect,
};

struct PlayerInfo {
    std::int32_t actor = 0;
    std::string nickname;
    std::string userId; // empty unless the room publishes user ids (or it is you)
    bool operator==(const PlayerInfo&) const = default;
};

struct RoomListing {
    std::string name;
    std::int32_t playerCount = 0;
    std::uint8_t maxPlayers = 0;
    bool isOpen = true;
    bool isProtected = false; // carries a join secret
    Properties lobbyProperties;
    bool operator==(const RoomListing&) const = default;
};

namespace msg {

// ---- client to server
struct Hello {
    std::int32_t protocolVersion = kProtocolVersion;
    std::string appVersion, userId, nickname;
    std::string ticket; // the game backend's login ticket; an optional last field, left out when empty
};
struct JoinLobby { LobbyKey lobby; };
struct LeaveLobby {};
// `joinToken`: the one a Redirect gave for this room; an optional last field, left out when empty.
struct CreateRoom { std::string name; RoomOptions options; std::optional<std::string> secret; std::string joinToken; };
struct JoinRoom { std::string name; std::optional<std::string> secret; std::string joinToken; };
struct JoinOrCreateRoom {
    std::string name;
    RoomOptions options;
    std::optional<std::string> secret;
    std::string joinToken;
};
struct LeaveRoom {};
struct SetNickname { std::string nickname; };
struct LoadScene { std::int32_t sceneIndex = 0; };
struct Instantiate {
    std::int32_t viewId = 0;
    std::string templatePath;
    ew::Vector3 position{0.f};
    ew::Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    std::int32_t group = 0;
    ValueArray data;
};
struct Destroy { std::int32_t viewId = 0; };
struct Rpc {
    std::int32_t viewId = 0;
    std::string name;
    RpcTarget target = RpcTarget::All;
    std::int32_t targetActor = 0; // RpcTarget::Player only
    bool buffered = false;        // All and Others only
    ValueArray args;
};
struct Stream { std::int32_t viewId = 0; std::int32_t sequence = 0; ValueArray values; };
struct RaiseEvent {
    std::uint8_t code = 0;
    Value content;
    bool reliable = true;
    EventReceivers receivers = EventReceivers::Others;
    std::vector<std::int32_t> targetActors; // when not empty, replaces receivers
};
struct SetRoomProperties { Properties properties; }; // merged; a null value is kept as null

// ---- server to client
struct Welcome { std::int32_t protocolVersion = kProtocolVersion; };
struct Refused { std::int32_t code = 0; std::string message; };
struct LobbyJoined { LobbyKey lobby; };
struct LobbyLeft {};
struct RoomList { std::vector<RoomListing> rooms; };
struct JoinedRoom {
    std::string name;
    bool created = false;
    std::int32_t actor = 0;
    std::int32_t masterActor = 0;
    std::int32_t sceneIndex = -1; // -1: the master has loaded none yet
    std::uint8_t maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool publishUserIds = false;
    Properties customProperties;
    std::vector<PlayerInfo> players; // join order, you included
};
struct OperationFailed { Operation operation = Operation::JoinRoom; std::int32_t code = 0; std::string message; };
struct PlayerJoined { PlayerInfo player; };
struct PlayerLeft { std::int32_t actor = 0; };
struct MasterChanged { std::int32_t actor = 0; };
struct NicknameChanged { std::int32_t actor = 0; std::string nickname; };
struct SceneChanged { std::int32_t sceneIndex = 0; };
struct Instantiated {
    std::int32_t viewId = 0;
    std::int32_t owner = 0;
    std::string templatePath;
    ew::Vector3 position{0.f};
    ew::Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    std::int32_t group = 0;
    ValueArray data;
};
struct Destroyed { std::int32_t viewId = 0; };
struct RpcCall { std::int32_t sender = 0; std::int32_t viewId = 0; std::string name; ValueArray args; };
struct StreamData { std::int32_t sender = 0; std::int32_t viewId = 0; std::int32_t sequence = 0; ValueArray values; };
struct Event { std::int32_t sender = 0; std::uint8_t code = 0; Value content; };
struct LeftRoom { std::string cause; }; // "LeaveRequest", "Kicked"
struct RoomPropertiesChanged { Properties properties; };
// The room of that request lives on another room host: ask there, with the token. An empty host is
// the one the client already reached.
struct Redirect {
    Operation operation = Operation::JoinRoom;
    std::string room;
    std::string host;
    std::int32_t port = 0;
    std::string joinToken;
};

} // namespace msg

using Message = std::variant<
    msg::Hello, msg::JoinLobby, msg::LeaveLobby, msg::CreateRoom, msg::JoinRoom, msg::JoinOrCreateRoom,
    msg::LeaveRoom, msg::SetNickname, msg::LoadScene, msg::Instantiate, msg::Destroy, msg::Rpc, msg::Stream,
    msg::RaiseEvent, msg::SetRoomProperties, msg::Welcome, msg::Refused, msg::LobbyJoined, msg::LobbyLeft,
    msg::RoomList, msg::JoinedRoom, msg::OperationFailed, msg::PlayerJoined, msg::PlayerLeft,
    msg::MasterChanged, msg::NicknameChanged, msg::SceneChanged, msg::Instantiated, msg::Destroyed,
    msg::RpcCall, msg::StreamData, msg::Event, msg::LeftRoom, msg::RoomPropertiesChanged, msg::Redirect>;

MsgType TypeOf(const Message& message);
std::string_view MsgTypeName(MsgType type);

Bytes EncodeMessage(const Message& message);

struct MessageResult {
    std::optional<Message> message;
    std::string error;
    explicit operator bool() const { return message.has_value(); }
};
MessageResult DecodeMessage(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});
// For a tree already decoded.
MessageResult MessageFromValue(const Value& value);
// The type a message says it has, read from its first bytes only: for answering a message that is
// too large or too broken to decode. None when even that much is unreadable.
std::optional<MsgType> PeekMessageType(std::span<const std::uint8_t> bytes);

// A Stream message checked where it lies, by the rules DecodeMessage applies, without decoding
// it: so the server can relay its values as the bytes they came in. `fieldsAt` is where the view
// id begins; the sequence and the values follow it to the end.
struct StreamFields {
    std::int32_t viewId = 0;
    std::int32_t sequence = 0;
    std::size_t fieldsAt = 0;
};
// None when the bytes are not a well-formed Stream.
std::optional<StreamFields> ScanStream(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});
// The StreamData the others get: the server's header with the sender, then the fields as they came.
Bytes StreamDataFrom(std::int32_t sender, std::span<const std::uint8_t> stream, const StreamFields& fields);

// An Rpc checked where it lies, the same way. Its view id and name run from `fieldsAt` to `nameEnd`,
// its arguments from `argsAt` to the end; the kinds of the first kListedArgs arguments are listed.
struct RpcFields {
    static constexpr std::size_t kListedArgs = 8;
    std::int32_t viewId = 0;
    std::string_view name; // within the message's bytes
    RpcTarget target = RpcTarget::All;
    std::int32_t targetActor = 0;
    bool buffered = false;
    std::size_t fieldsAt = 0, nameEnd = 0, argsAt = 0;
    std::size_t argCount = 0;
    std::array<ArgKind, kListedArgs> args{};
    // The listed argument kinds; empty when there are more arguments than listed.
    std::span<const ArgKind> Listed() const {
        return argCount <= kListedArgs ? std::span<const ArgKind>(args.data(), argCount) : std::span<const ArgKind>();
    }
};
std::optional<RpcFields> ScanRpc(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});
// The RpcCall receivers get: the server's header with the sender, the view id and name, the arguments.
Bytes RpcCallFrom(std::int32_t sender, std::span<const std::uint8_t> rpc, const RpcFields& fields);

} // namespace ew::net
