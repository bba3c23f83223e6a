/*
 * Tests the wire format at two levels: single values through Encode and Decode, and whole messages
 * through EncodeMessage, DecodeMessage and MessageFromValue. Round trips show that value and kind
 * survive, while tables of hand-written bytes show what must be refused, each with a reason.
 * Further tests cover decoder limits, UTF-8 checking, random input, the quoting of text for the
 * log, and reading a message's type without decoding the rest. The tests share no state, so they
 * can run in any order.
 */
#include "net/protocol/Protocol.h"
#include "net/wire/Codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace ew::net;

namespace {

// Takes ints so that byte values, characters and constants can be mixed in one list without
// narrowing errors; each is cut to its low eight bits.
Bytes Raw(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

} // namespace

TEST(Wire, EveryKindRoundTripsWithItsType) {
    // Includes the ends of the byte and int32 ranges, empty text and an empty array, where an
    // encoder changes form or has nothing to write.
    const Value cases[] = {
        Value(),
        Value(true),
        Value(false),
        Value(std::uint8_t{0}),
        Value(std::uint8_t{255}),
        Value(0),
        Value(-1),
        Value(std::numeric_limits<std::int32_t>::min()),
        Value(std::numeric_limits<std::int32_t>::max()),
        Value(1.5f),
        Value(-0.0f),
        Value(""),
        Value("héllo wörld"),
        Value(ew::Vector3(1.f, -2.5f, 3e8f)),
        Value(ew::Quaternion(0.5f, -0.5f, 0.25f, 1.f)),
        Value(ValueArray{}),
        Value(ValueArray{Value(1), Value("a"), Value(), Value(ValueArray{Value(true), Value(2.f)})}),
    };
    for (const Value& v : cases) {
        const DecodeResult r = Decode(Encode(v));
        ASSERT_TRUE(r) << v.ToString() << ": " << r.error;
        // The kind is checked apart from the value, so a number that comes back equal but as
        // another kind fails here with a clear message.
        EXPECT_EQ(r.value->Type(), v.Type()) << v.ToString();
        EXPECT_EQ(*r.value, v) << v.ToString();
    }
}

TEST(Wire, ByteIntAndFloatStayApart) {
    // The same number in three kinds must come back as three kinds.
    EXPECT_EQ(Decode(Encode(Value(std::uint8_t{7}))).value->Type(), ValueType::Byte);
    // 7 fits a byte and is exact as a float, so nothing but the encoded form can tell the decoder
    // which kind was sent.
    EXPECT_EQ(Decode(Encode(Value(7))).value->Type(), ValueType::Int);
    EXPECT_EQ(Decode(Encode(Value(7.f))).value->Type(), ValueType::Float);
}

TEST(Wire, QuaternionKeepsComponentOrder) {
    // Four different components, so that any two swapped on the way would show.
    const ew::Quaternion q(0.1f, 0.2f, 0.3f, 0.4f); // w, x, y, z
    const Value back = *Decode(Encode(Value(q))).value;
    ASSERT_TRUE(back.AsQuaternion());
    EXPECT_EQ(back.AsQuaternion()->w, 0.1f);
    EXPECT_EQ(back.AsQuaternion()->x, 0.2f);
    EXPECT_EQ(back.AsQuaternion()->z, 0.4f);
}

TEST(Wire, NonFiniteFloatsSurviveAndAreFound) {
    const Value nan(std::numeric_limits<float>::quiet_NaN());
    // The infinity sits inside a vector inside an array: the decoder must let it through, and
    // IsFinite must look into nested values to find it.
    const Value v = *Decode(Encode(Value(ValueArray{Value(1.f), Value(ew::Vector3(0.f, INFINITY, 0.f))}))).value;
    EXPECT_FALSE(IsFinite(v));
    // Asked through IsFinite because NaN compares unequal to itself, so an equality check would
    // say nothing.
    EXPECT_FALSE(IsFinite(nan));
    EXPECT_TRUE(IsFinite(Value(ValueArray{Value(1.f), Value("x")})));
}

TEST(Wire, RefusesEverythingOutsideTheWireForms) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Integers are judged by value, not by width. uint32 0x80000000 is 2147483648, one past the
    // int32 maximum. The int64 ending in 0x68 would turn into 104 if cut to 32 bits, which is a
    // plausible wrong value. The last two rows claim about 4 billion items or bytes with none
    // following, so a claimed length must be checked before it is relied on.
    const Case cases[] = {
        {"empty", {}},
        {"float64", Raw({0xcb, 0x3f, 0xf0, 0, 0, 0, 0, 0, 0})},
        {"map", Raw({0x81, 0x01, 0x02})},
        {"binary", Raw({0xc4, 0x01, 0x00})},
        {"uint64 over int32", Raw({0xcf, 0, 0, 0, 1, 0, 0, 0, 0})},
        {"int64 under int32", Raw({0xd3, 0xff, 0xff, 0xff, 0xfe, 0, 0, 0, 0})},
        {"int64 over int32", Raw({0xd3, 0x3a, 0, 0, 0, 0, 0, 0, 0x68})}, // not taken as its low 32 bits
        {"uint32 over int32", Raw({0xce, 0x80, 0, 0, 0})},
        {"unknown extension", Raw({0xd4, 0x09, 0x00})},
        {"Vector3 of wrong size", Raw({0xd6, kExtVector3, 0, 0, 0, 0})},
        {"truncated array", Raw({0x93, 0x01, 0x02})},
        {"truncated string", Raw({0xa5, 'a', 'b'})},
        {"reserved byte", Raw({0xc1})},
        {"trailing bytes", Raw({0x01, 0x02})},
        {"array claiming 4 billion items", Raw({0xdd, 0xff, 0xff, 0xff, 0xff})},
        {"string claiming 4 GB", Raw({0xdb, 0xff, 0xff, 0xff, 0xff})},
    };
    for (const Case& c : cases) {
        const DecodeResult r = Decode(c.bytes);
        EXPECT_FALSE(r) << c.what;
        // A refusal must come with a reason, since callers put it into their log lines.
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

TEST(Wire, LimitsAreEnforced) {
    // Each limit is small enough to be crossed by one short value, and most are tried on both
    // sides: four characters pass and five fail, three items pass and four fail.
    DecodeLimits limits;
    limits.maxStringBytes = 4;
    limits.maxArrayItems = 3;
    limits.maxDepth = 2;
    limits.maxTotalValues = 6;
    limits.maxBytes = 64;
    EXPECT_TRUE(Decode(Encode(Value("abcd")), limits));
    EXPECT_FALSE(Decode(Encode(Value("abcde")), limits));
    EXPECT_TRUE(Decode(Encode(Value(ValueArray{Value(1), Value(2), Value(3)})), limits));
    EXPECT_FALSE(Decode(Encode(Value(ValueArray{Value(1), Value(2), Value(3), Value(4)})), limits));
    // Nesting counts arrays: two levels are within maxDepth, three are not.
    EXPECT_TRUE(Decode(Encode(Value(ValueArray{Value(ValueArray{})})), limits));
    EXPECT_FALSE(Decode(Encode(Value(ValueArray{Value(ValueArray{Value(ValueArray{})})})), limits));
    const Value many(ValueArray{Value(ValueArray{Value(1), Value(2), Value(3)}),
                                Value(ValueArray{Value(1), Value(2), Value(3)})});
    // The outer array, two inner arrays and six numbers make 9, over the limit of 6. No array here
    // is longer than 3 or nested deeper than 2, so it is the total that refuses it.
    EXPECT_FALSE(Decode(Encode(many), limits)); // 9 values in all
    EXPECT_FALSE(Decode(Bytes(65, 0xc0), limits));
}

TEST(Wire, RandomBytesNeverCrashTheDecoder) {
    // The fixed seed gives the same bytes on each run, because the standard defines the output of
    // mt19937; a failure can therefore be repeated.
    std::mt19937 random(42);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 1 to 40, so the decoder is never handed an empty message here.
        Bytes junk(1 + random() % 40);
        for (auto& b : junk) b = static_cast<std::uint8_t>(random());
        const DecodeResult r = Decode(junk);
        // Compares values and not bytes, because the input may use a longer integer form than the
        // encoder would pick.
        if (r) {
            ++accepted;
            // Whatever is accepted is a well-formed value that encodes back to the same bytes' meaning.
            EXPECT_EQ(*Decode(Encode(*r.value)).value, *r.value);
        } else {
            EXPECT_FALSE(r.error.empty());
        }
    }
    // About one input in 40 is a single byte, and half of all byte values are small positive
    // integers, so some 250 accepted inputs can be expected from those alone.
    EXPECT_GT(accepted, 0); // the generator does hit valid forms
}

TEST(Protocol, MessagesRoundTrip) {
    msg::JoinedRoom joined;
    joined.name = "Room 417";
    joined.created = true;
    joined.actor = 2;
    joined.masterActor = 1;
    joined.sceneIndex = 1;
    joined.maxPlayers = 4;
    // A property set to null differs from a missing one. The checks at the end make sure that PW
    // comes back as an entry.
    joined.customProperties = {{"PW", Value()}, {"OW", Value("Ann")}};
    joined.players = {PlayerInfo{1, "Ann", "u1"}, PlayerInfo{2, "Bob", ""}};
    msg::CreateRoom create{"Room", RoomOptions{8, true, false, true, {{"OW", Value("x")}}, {"PW", "OW"},
                                               LobbyKey{"EmberwildLobby", LobbyType::SqlLobby}},
                           std::string("secret")};
    msg::RoomList list{{RoomListing{"A", 2, 4, true, true, {{"OW", Value("Ann")}}}}};
    // Picks messages with optional fields both set and empty, nested lists, property maps, enums
    // and a negative sequence.
    const Message cases[] = {
        msg::Hello{kProtocolVersion, "1.2", "user", "nick"},
        create,
        msg::JoinRoom{"Room", std::nullopt},
        joined,
        list,
        msg::Rpc{100001, "SetAimRPC", RpcTarget::Player, 3, true, {Value(true)}},
        msg::StreamData{1, 100001, -5, {Value(ew::Vector3(1.f)), Value(false)}},
        msg::RaiseEvent{9, Value(ValueArray{Value(1)}), false, EventReceivers::MasterClient, {1, 2}},
        msg::LeftRoom{"Kicked"},
    };
    for (const Message& m : cases) {
        const MessageResult r = DecodeMessage(EncodeMessage(m));
        ASSERT_TRUE(r) << MsgTypeName(TypeOf(m)) << ": " << r.error;
        EXPECT_EQ(TypeOf(*r.message), TypeOf(m));
        // Encoding the decoded message again must give the same bytes, which compares the encoded
        // fields of any message type in one step.
        EXPECT_EQ(EncodeMessage(*r.message), EncodeMessage(m)) << MsgTypeName(TypeOf(m));
    }
    const auto back = std::get<msg::JoinedRoom>(*DecodeMessage(EncodeMessage(joined)).message);
    ASSERT_EQ(back.customProperties.size(), 2u);
    EXPECT_TRUE(back.customProperties[0].second.IsNull()); // present and null
    EXPECT_EQ(back.players, joined.players);
}

TEST(Protocol, RefusesMessagesOfTheWrongShape) {
    struct Case {
        const char* what;
        Value value;
    };
    // Built as values and handed to MessageFromValue, so these skip the byte decoder and meet just
    // the rules on message shape. Destroy takes one int after its type: a second field is refused,
    // and so is 5.f in place of 5. The property rows need a name and a value in each pair, and no
    // name twice.
    const Case cases[] = {
        {"not an array", Value(3)},
        {"empty array", Value(ValueArray{})},
        {"unknown type", Value(ValueArray{Value(9999)})},
        {"type as string", Value(ValueArray{Value("Hello")})},
        {"missing fields", Value(ValueArray{Value(static_cast<std::int32_t>(MsgType::Hello)), Value(1)})},
        {"extra field", Value(ValueArray{Value(static_cast<std::int32_t>(MsgType::Destroy)), Value(5), Value(6)})},
        {"wrong field kind",
         Value(ValueArray{Value(static_cast<std::int32_t>(MsgType::Destroy)), Value(5.f)})},
        {"target out of range",
         Value(ValueArray{Value(static_cast<std::int32_t>(MsgType::Rpc)), Value(1), Value("X"),
                          Value(std::uint8_t{9}), Value(0), Value(false), Value(ValueArray{})})},
        {"property twice",
         Value(ValueArray{Value(static_cast<std::int32_t>(MsgType::SetRoomProperties)),
                          Value(ValueArray{Value(ValueArray{Value("a"), Value(1)}),
                                           Value(ValueArray{Value("a"), Value(2)})})})},
        {"property without value",
         Value(ValueArray{Value(static_cast<std::int32_t>(MsgType::SetRoomProperties)),
                          Value(ValueArray{Value(ValueArray{Value("a")})})})},
    };
    for (const Case& c : cases) {
        const MessageResult r = MessageFromValue(c.value);
        EXPECT_FALSE(r) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

TEST(Wire, StringsMustBeUtf8) {
    struct Case {
        const char* what;
        Bytes text;
        bool valid;
    };
    // Overlong forms spell a character in more bytes than needed: c0 af is "/", normally 2f. ed a0
    // 80 would be the surrogate U+D800, and f4 90 80 80 is U+110000, one past the last code point.
    // The long rows put nine ASCII characters before the interesting byte, or a stray byte within
    // the first eight, so a check that takes eight bytes at a time is tried on both paths.
    const Case cases[] = {
        {"ASCII", Raw({'a', 'b'}), true},
        {"two-byte", Raw({0xc3, 0xa9}), true},
        {"three-byte", Raw({0xe2, 0x82, 0xac}), true},
        {"four-byte", Raw({0xf0, 0x9f, 0x94, 0xa5}), true},
        {"last code point", Raw({0xf4, 0x8f, 0xbf, 0xbf}), true},
        {"stray continuation", Raw({'a', 0x80}), false},
        {"0xff", Raw({0xff}), false},
        {"overlong slash", Raw({0xc0, 0xaf}), false},
        {"overlong three-byte", Raw({0xe0, 0x80, 0xaf}), false},
        {"overlong four-byte", Raw({0xf0, 0x80, 0x80, 0xaf}), false},
        {"surrogate", Raw({0xed, 0xa0, 0x80}), false},
        {"past U+10FFFF", Raw({0xf4, 0x90, 0x80, 0x80}), false},
        {"cut short", Raw({0xe2, 0x82}), false},
        {"lead without its continuation", Raw({0xc3, 'a'}), false},
        {"long ASCII run, then two-byte", Raw({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0xc3, 0xa9}), true},
        {"long ASCII run, then a stray byte", Raw({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0xff, 'j'}), false},
        {"stray byte inside an eight-byte run", Raw({'a', 'b', 'c', 0x80, 'e', 'f', 'g', 'h', 'i'}), false},
    };
    for (const Case& c : cases) {
        // A str8 header, the bytes, inside an array as a message would carry it.
        Bytes bytes = Raw({0x92, 0x01, 0xd9, static_cast<int>(c.text.size())});
        // The header is 0x92 for two elements, the number 1, then 0xd9 with the length in one
        // byte, so a text here may have at most 255 bytes.
        bytes.insert(bytes.end(), c.text.begin(), c.text.end());
        const DecodeResult r = Decode(bytes);
        EXPECT_EQ(bool(r), c.valid) << c.what << ": " << r.error;
        if (!c.valid) {
            // The exact reason matters: a text cut short must be reported as bad UTF-8, not as a
            // truncated message.
            EXPECT_EQ(r.error, "string is not valid UTF-8") << c.what;
        }
    }
}

TEST(Wire, LogQuotingKeepsOutsideTextOnOneLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"Ann", R"("Ann")"},
        {"héllo 🔥", "\"héllo 🔥\""},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {"say \"hi\" \\o/", R"("say \"hi\" \\o/")"},
        {"\x1b[2J\x07\x7f", R"("\x1b[2J\x07\x7f")"},
        {"\xc2\x9b" "31m", R"("\u009b31m")"},             // C1 control sequence introducer
        {std::string("a\0b", 3), R"("a\x00b")"},
        {"\xff\xc0\xaf", R"("\xff\xc0\xaf")"},            // not UTF-8: every byte shown
        {"\xe2\x82", R"("\xe2\x82")"},                    // cut short
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(QuotedForLog(text), shown);
    // Text inside an array gets the same quoting, so printing a whole value cannot break the line
    // either.
    EXPECT_EQ(Value(ValueArray{Value("a\nb")}).ToString(), R"(["a\nb"])");
}

TEST(Protocol, TypeIsReadFromTheFirstBytesOfAnyMessage) {
    const std::string big(5000, 'x'); // too long to decode
    // Reading the type takes the array header and first element alone, so oversized or truncated
    // messages still give their type. It must accept the same integer widths as the decoder. In
    // the uint64 row marked as too large the value is 2^32 + 4; cut to 32 bits it would pass for
    // CreateRoom.
    const std::pair<Bytes, std::optional<MsgType>> cases[] = {
        {EncodeMessage(msg::Hello{kProtocolVersion, "1.2", "", big}), MsgType::Hello},
        {EncodeMessage(msg::CreateRoom{big, {}, {}}), MsgType::CreateRoom},
        {EncodeMessage(msg::RoomPropertiesChanged{}), MsgType::RoomPropertiesChanged},
        {Raw({0x93, 0x01}), MsgType::Hello},                      // truncated after the type
        {Raw({0xdc, 0x00, 0x02, 0xcc, 0x06}), MsgType::JoinOrCreateRoom}, // array16, uint8 type
        {Raw({0xdd, 0x00, 0x00, 0x00, 0x02, 0xd0, 0x04}), MsgType::CreateRoom},
        {Raw({0x91, 0xcf, 0, 0, 0, 0, 0, 0, 0, 0x07}), MsgType::LeaveRoom},          // uint64 type, which the decoder takes
        {Raw({0x91, 0xd3, 0, 0, 0, 0, 0, 0, 0, 0x04}), MsgType::CreateRoom},          // int64 type
        {Raw({0x91, 0xcf, 0, 0, 0, 1, 0, 0, 0, 0x04}), std::nullopt},                 // no type is that large
        {Raw({0x91, 0x7f}), std::nullopt},                        // no such type
        {Raw({0x90}), std::nullopt},                              // empty array
        {Raw({0x91, 0xa1, 'x'}), std::nullopt},                   // type as string
        {Raw({0x91, 0xd0, 0xff}), std::nullopt},                  // negative
        {Raw({0x91, 0xcd, 0x00}), std::nullopt},                  // cut inside the type
        {Raw({0xdc, 0x00}), std::nullopt},
        {Raw({0x01}), std::nullopt},
        {Bytes{}, std::nullopt},
    };
    // Most rows are raw bytes without a name, so a failure reports the row's index.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(PeekMessageType(cases[i].first), cases[i].second) << "case " << i;
}
