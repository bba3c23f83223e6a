// The protocol's message decoder over any bytes: a message it accepts encodes to bytes it accepts
// again as the same message, and the type peeked from the first bytes is the decoded one.
#include "net/protocol/Protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)ew::net::PeekMessageType(bytes);
    const ew::net::MessageResult result = ew::net::DecodeMessage(bytes);
    if (!result) {
        if (result.error.empty()) std::abort();
        return 0;
    }
    const ew::net::MsgType type = ew::net::TypeOf(*result.message);
    if (ew::net::PeekMessageType(bytes) != type) std::abort();
    (void)ew::net::MsgTypeName(type);
    const ew::net::Bytes encoded = ew::net::EncodeMessage(*result.message);
    const ew::net::MessageResult again = ew::net::DecodeMessage(encoded);
    if (!again || ew::net::TypeOf(*again.message) != type || ew::net::EncodeMessage(*again.message) != encoded)
        std::abort();
    return 0;
}
