// The protocol's message decoder over any bytes: a message it accepts encodes to bytes it accepts
// again as the same message, and the type peeked from the first bytes is the decoded one. The
// checks the relay makes in place agree with it: the bytes scan as a stream or a procedure call
// exactly when they decode as one, with the same fields.
#include "net/protocol/Protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

namespace {

namespace net = ew::net;

void CheckStreamScan(std::span<const std::uint8_t> bytes, const net::Message* message) {
    const auto scanned = net::ScanStream(bytes);
    const auto* stream = message ? std::get_if<net::msg::Stream>(message) : nullptr;
    if (scanned.has_value() != (stream != nullptr)) std::abort();
    if (scanned && (scanned->viewId != stream->viewId || scanned->sequence != stream->sequence)) std::abort();
}

void CheckRpcScan(std::span<const std::uint8_t> bytes, const net::Message* message) {
    const auto scanned = net::ScanRpc(bytes);
    const auto* rpc = message ? std::get_if<net::msg::Rpc>(message) : nullptr;
    if (scanned.has_value() != (rpc != nullptr)) std::abort();
    if (!scanned) return;
    if (scanned->viewId != rpc->viewId || scanned->name != rpc->name || scanned->target != rpc->target ||
        scanned->targetActor != rpc->targetActor || scanned->buffered != rpc->buffered ||
        scanned->argCount != rpc->args.size())
        std::abort();
    const auto listed = scanned->Listed();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const net::Value& arg = rpc->args[i];
        if (listed[i].type != arg.Type()) std::abort();
        net::KindSet items = 0;
        if (const net::ValueArray* array = arg.AsArray())
            for (const net::Value& item : *array) items |= net::KindBit(item.Type());
        if (listed[i].items != items) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)net::PeekMessageType(bytes);
    const net::MessageResult result = net::DecodeMessage(bytes);
    const net::Message* message = result ? &*result.message : nullptr;
    CheckStreamScan(bytes, message);
    CheckRpcScan(bytes, message);
    if (!result) {
        if (result.error.empty()) std::abort();
        return 0;
    }
    const net::MsgType type = net::TypeOf(*result.message);
    if (net::PeekMessageType(bytes) != type) std::abort();
    (void)net::MsgTypeName(type);
    const net::Bytes encoded = net::EncodeMessage(*result.message);
    const net::MessageResult again = net::DecodeMessage(encoded);
    if (!again || net::TypeOf(*again.message) != type || net::EncodeMessage(*again.message) != encoded)
        std::abort();
    return 0;
}
