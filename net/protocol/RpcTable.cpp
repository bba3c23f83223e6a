/*
 * Holds the signatures each procedure name may carry and finds the one a call fits. Add fills the
 * map; both Match forms walk a name's signatures in the order they were added, so the earlier of
 * two that fit wins. The pointers handed out lead into the stored vectors, so a later Add of the
 * same name can leave them dangling.
 */
#include "net/protocol/RpcTable.h"

namespace ew::net {

bool ArgType::Accepts(const Value& v) const {
    if (v.Type() != type) return false;
    if (!element) return true;
    for (const Value& item : *v.AsArray())
        if (item.Type() != *element) return false;
    return true;
}

// Works from a bit set of item kinds: clearing the wanted kind's bit must leave nothing. Int and
// String items against Int leave the String bit and fail; an array with no bits set passes.
bool ArgType::Accepts(const ArgKind& kind) const {
    if (kind.type != type) return false;
    return !element || (kind.items & static_cast<KindSet>(~KindBit(*element))) == 0;
}

std::string ArgType::Name() const {
    if (element) return std::string(ValueTypeName(*element)) + "[]";
    return std::string(ValueTypeName(type));
}

RpcTable& RpcTable::Add(const std::string& name, std::initializer_list<ArgType> args, RpcSender sender,
                        bool removesTarget) {
    m_Procedures[name].push_back(ProcedureSignature{std::vector<ArgType>(args), sender, removesTarget});
    return *this;
}

const ProcedureSignature* RpcTable::Match(const std::string& name, const ValueArray& args) const {
    auto it = m_Procedures.find(name);
    if (it == m_Procedures.end()) return nullptr;
    for (const ProcedureSignature& sig : it->second) {
        if (sig.args.size() != args.size()) continue;
        bool all = true;
        // Equal sizes keep both indexes valid; with no arguments, all stays true.
        for (std::size_t i = 0; i < args.size() && all; ++i) all = sig.args[i].Accepts(args[i]);
        if (all) return &sig;
    }
    return nullptr;
}

const ProcedureSignature* RpcTable::Match(std::string_view name, std::span<const ArgKind> args) const {
    auto it = m_Procedures.find(name);
    if (it == m_Procedures.end()) return nullptr;
    for (const ProcedureSignature& sig : it->second) {
        if (sig.args.size() != args.size()) continue;
        bool all = true;
        for (std::size_t i = 0; i < args.size() && all; ++i) all = sig.args[i].Accepts(args[i]);
        if (all) return &sig;
    }
    return nullptr;
}

const std::vector<ProcedureSignature>* RpcTable::Signatures(const std::string& name) const {
    auto it = m_Procedures.find(name);
    return it == m_Procedures.end() ? nullptr : &it->second;
}

} // namespace ew::net
