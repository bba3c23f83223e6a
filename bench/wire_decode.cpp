// Decoding what the room server reads most, and the cost of the UTF-8 check on strings:
//  - a player's state stream update (no strings);
//  - a chat line of 64 characters of mixed text;
//  - a message with one string of the longest size, ASCII and multi-byte;
//  - the UTF-8 check alone over the same longest string.
#include "net/protocol/Protocol.h"
#include "net/wire/Codec.h"
#include "net/wire/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace ew::net;

void DecodeBench(benchmark::State& state, const Bytes& bytes) {
    for (auto _ : state) {
        MessageResult r = DecodeMessage(bytes);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

std::string Repeat(const std::string& unit, std::size_t bytes) {
    std::string out;
    while (out.size() + unit.size() <= bytes) out += unit;
    return out;
}

void DecodeStream(benchmark::State& state) {
    DecodeBench(state, EncodeMessage(msg::StreamData{1, 100001, 42,
                                                     {Value(ew::Vector3(1.f, 2.f, 3.f)),
                                                      Value(ew::Quaternion(1.f, 0.f, 0.f, 0.f)),
                                                      Value(ew::Vector3(0.f, 0.f, 1.f)), Value(true), Value(false),
                                                      Value(-12.5f)}}));
}
BENCHMARK(DecodeStream);

void DecodeChatLine(benchmark::State& state) {
    const std::string line = Repeat("Ann: héllo wörld 🔥 ", 64);
    DecodeBench(state, EncodeMessage(msg::RpcCall{1, 1, "DisplayMessageRPC", {Value(line)}}));
}
BENCHMARK(DecodeChatLine);

void DecodeLongestString(benchmark::State& state) {
    const std::string text = Repeat(state.range(0) ? "wörld🔥" : "world", kMaxStringBytes);
    DecodeBench(state, EncodeMessage(msg::RpcCall{1, 1, "DisplayMessageRPC", {Value(text)}}));
}
BENCHMARK(DecodeLongestString)->ArgName("multibyte")->Arg(0)->Arg(1);

void Utf8CheckLongestString(benchmark::State& state) {
    const std::string text = Repeat(state.range(0) ? "wörld🔥" : "world", kMaxStringBytes);
    for (auto _ : state) benchmark::DoNotOptimize(IsValidUtf8(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Utf8CheckLongestString)->ArgName("multibyte")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
