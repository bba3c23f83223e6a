#pragma once
// The game's remote procedures: for each name, the argument lists it may carry and who may send it.
// The server drops calls that break the table; clients use it to check what they send and receive.
#include "net/wire/Scan.h"
#include "net/wire/Value.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

namespace ew::net {

// One argument: a value kind, or an array whose items are all of one kind (element set).
struct ArgType {
    ValueType type = ValueType::Null;
    std::optional<ValueType> element;

    static constexpr ArgType Of(ValueType t) { return ArgType{t, std::nullopt}; }
    static constexpr ArgType ArrayOf(ValueType t) { return ArgType{ValueType::Array, t}; }
    bool Accepts(const Value& v) const;
    bool Accepts(const ArgKind& kind) const;
    std::string Name() const;
    bool operator==(const ArgType&) const = default;
};

namespace arg {
inline constexpr ArgType Bool = ArgType::Of(ValueType::Bool);
inline constexpr ArgType Byte = ArgType::Of(ValueType::Byte);
inline constexpr ArgType Int = ArgType::Of(ValueType::Int);
inline constexpr ArgType Float = ArgType::Of(ValueType::Float);
inline constexpr ArgType String = ArgType::Of(ValueType::String);
inline constexpr ArgType Vector3 = ArgType::Of(ValueType::Vector3);
inline constexpr ArgType Quaternion = ArgType::Of(ValueType::Quaternion);
inline constexpr ArgType AnyArray = ArgType::Of(ValueType::Array);
inline constexpr ArgType BoolArray = ArgType::ArrayOf(ValueType::Bool);
inline constexpr ArgType IntArray = ArgType::ArrayOf(ValueType::Int);
} // namespace arg

enum class RpcSender : std::uint8_t {
    Anyone,     // any player in the room
    ViewOwner,  // the client controlling the view (the master for scene views)
    Master,     // the master client only
};

struct ProcedureSignature {
    std::vector<ArgType> args;
    RpcSender sender = RpcSender::Anyone;
    // Sent to one player, it removes that player from the room after delivery (the game's kick).
    bool removesTarget = false;
};

class RpcTable {
public:
    // A name may be added several times with different argument lists (different views use it).
    RpcTable& Add(const std::string& name, std::initializer_list<ArgType> args,
                  RpcSender sender = RpcSender::Anyone, bool removesTarget = false);

    bool Has(const std::string& name) const { return m_Procedures.contains(name); }
    // The first signature of that name whose argument list the arguments match, or none.
    const ProcedureSignature* Match(const std::string& name, const ValueArray& args) const;
    // The same from the arguments' kinds, for a call checked where it lies.
    const ProcedureSignature* Match(std::string_view name, std::span<const ArgKind> args) const;
    const std::vector<ProcedureSignature>* Signatures(const std::string& name) const;
    bool Empty() const { return m_Procedures.empty(); }
    // Every name with its signatures, in name order (for documents and tools).
    const std::map<std::string, std::vector<ProcedureSignature>, std::less<>>& All() const { return m_Procedures; }

private:
    std::map<std::string, std::vector<ProcedureSignature>, std::less<>> m_Procedures;
};

} // namespace ew::net
