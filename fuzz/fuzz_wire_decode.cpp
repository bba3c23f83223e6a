// The wire decoder over any bytes: it either refuses them or gives a value whose encoding decodes
// back to the same encoding. The scanner the relay checks bytes with where they lie agrees with it
// on every input: it takes what the decoder takes, as a value of the same kind.
#include "net/wire/Codec.h"
#include "net/wire/Scan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const ew::net::DecodeLimits limits;
    const ew::net::DecodeResult result = ew::net::Decode(bytes, limits);

    ew::net::WireScanner scanner(bytes, limits);
    ew::net::ValueType kind = ew::net::ValueType::Null;
    const bool scanned = scanner.Skip(0, &kind) && scanner.Done();
    if (scanned != static_cast<bool>(result)) std::abort();

    if (!result) {
        if (result.error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    if (kind != result.value->Type()) std::abort();
    const ew::net::Bytes encoded = ew::net::Encode(*result.value);
    const ew::net::DecodeResult again = ew::net::Decode(encoded);
    if (!again || ew::net::Encode(*again.value) != encoded) std::abort();
    return 0;
}
