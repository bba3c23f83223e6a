// The remote-procedure checks on receipt: a procedure call as the server and the clients get it,
// matched against the game's table. Input: one byte picking the procedure, then its argument
// list as wire bytes.
#include "game/core/RemoteProcedures.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/RpcTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <span>

namespace {

void CheckMatch(const ew::net::RpcTable& table, const std::string& name, const ew::net::ValueArray& args) {
    const ew::net::ProcedureSignature* sig = table.Match(name, args);
    if (!sig) return;
    if (!table.Has(name) || sig->args.size() != args.size()) std::abort();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!sig->args[i].Accepts(args[i])) std::abort();
        (void)sig->args[i].Name();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ew::net::RpcTable table = ew::game::RemoteProcedureTable();
    const auto& all = table.All();
    auto named = all.begin();
    std::advance(named, data[0] % all.size());

    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    const ew::net::DecodeResult decoded = ew::net::Decode(rest);
    if (decoded && decoded.value->Is(ew::net::ValueType::Array)) CheckMatch(table, named->first, *decoded.value->AsArray());

    // The same bytes as a whole message: a call as sent, or as received, with a name of its own.
    const ew::net::MessageResult message = ew::net::DecodeMessage(rest);
    if (!message) return 0;
    if (const auto* rpc = std::get_if<ew::net::msg::Rpc>(&*message.message)) CheckMatch(table, rpc->name, rpc->args);
    if (const auto* call = std::get_if<ew::net::msg::RpcCall>(&*message.message)) CheckMatch(table, call->name, call->args);
    return 0;
}
