// The wire decoder over any bytes: it either refuses them or gives a value whose encoding decodes
// back to the same encoding.
#include "net/wire/Codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ew::net::DecodeResult result = ew::net::Decode(std::span(data, size));
    if (!result) {
        if (result.error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    const ew::net::Bytes encoded = ew::net::Encode(*result.value);
    const ew::net::DecodeResult again = ew::net::Decode(encoded);
    if (!again || ew::net::Encode(*again.value) != encoded) std::abort();
    return 0;
}
