// State streams on the server's fast path: checked where they lie (sender, view, sequence, values)
// and relayed as the bytes they came in, behind the server's header.
#include "RoomRig.h"

#include "net/wire/Scan.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ew::net;
using namespace ew::net::test;

namespace {

// A connection speaking raw bytes that keeps every StreamData it gets, as it came.
struct RawMember : ClientEvents {
    // Connects, steps so that the connection is up, then greets. Send steps again, so the greeting
    // has been through the server when the constructor returns.
    RawMember(RoomRig& rig, const std::string& name) : rig(rig), transport(rig.network.CreateClient()) {
        transport->Connect(kAddress);
        Step();
        Send(EncodeMessage(msg::Hello{kProtocolVersion, kApp, "id-" + name, name}));
    }
    void OnTransportConnected() override {}
    void OnTransportReceived(Channel channel, std::span<const std::uint8_t> bytes) override {
        // Sorts by the peeked type without decoding, so a stream is kept byte for byte even if its
        // contents would not decode. Other messages, such as the welcome, are ignored.
        if (PeekMessageType(bytes) == MsgType::StreamData) {
            EXPECT_EQ(channel, Channel::Unreliable);
            streams.emplace_back(bytes.begin(), bytes.end());
        }
        if (PeekMessageType(bytes) == MsgType::RpcCall) ++calls;
    }
    void OnTransportDisconnected(DisconnectCause) override {}

    void Send(const Bytes& bytes, Channel channel = Channel::Reliable) {
        transport->Send(channel, bytes);
        Step();
    }
    // Polls this member alone. What the server sent to other members waits in their transports
    // until they are polled, which is why StreamRoom has its own Send.
    void Step(int frames = 4) {
        for (int i = 0; i < frames; ++i) {
            rig.Step();
            transport->Poll(*this);
        }
    }

    RoomRig& rig;
    std::unique_ptr<LoopbackClientTransport> transport;
    // Whole messages, header included, in order of arrival. They pile up until cleared, so tests
    // compare against an earlier size or a running total.
    std::vector<Bytes> streams;
    int calls = 0;
};

Bytes StreamBytes(std::int32_t view, std::int32_t sequence, ValueArray values) {
    return EncodeMessage(msg::Stream{view, sequence, std::move(values)});
}

// Six values that mix the two extension types, booleans and a float, so one stream exercises
// several wire forms.
ValueArray PlayerValues() {
    return {Value(ew::Vector3(1.f, 2.f, 3.f)), Value(ew::Quaternion(1.f, 0.f, 0.f, 0.f)), Value(ew::Vector3(0.f)),
            Value(true), Value(false), Value(-12.5f)};
}

// A stream whose values array is replaced by the given raw bytes.
Bytes WithValues(std::int32_t view, std::int32_t sequence, const Bytes& values) {
    // The values are the last field, and an empty array is the single byte 0x90. Removing it
    // leaves the header, type, view and sequence; the header still promises four elements, so the
    // given bytes take the place of the fourth. With {0x91, 0x80} the values become an array
    // holding one map.
    Bytes bytes = StreamBytes(view, sequence, {});
    EXPECT_EQ(bytes.back(), 0x90); // the empty values array ends the message
    bytes.pop_back();
    bytes.insert(bytes.end(), values.begin(), values.end());
    return bytes;
}

// Three members in one room. Ann creates it, so she is actor 1 and master; Bob joins next as actor
// 2. Ann and Bob each own a player view, while Cid owns nothing and serves as the receiver whose
// streams are counted.
struct StreamRoom {
    StreamRoom() {
        // The order of these sends decides the actor numbers, and the view ids below are built on
        // them. The room must exist before anyone joins, and a member must be in it before
        // instantiating.
        ann.Send(EncodeMessage(msg::CreateRoom{"R", RoomOptions{}, std::nullopt}));
        bob.Send(EncodeMessage(msg::JoinRoom{"R", std::nullopt}));
        cid.Send(EncodeMessage(msg::JoinRoom{"R", std::nullopt}));
        msg::Instantiate annPlayer, bobPlayer;
        annPlayer.viewId = kAnnView;
        annPlayer.templatePath = bobPlayer.templatePath = "Player";
        bobPlayer.viewId = kBobView;
        ann.Send(EncodeMessage(annPlayer));
        bob.Send(EncodeMessage(bobPlayer));
        cid.streams.clear();
    }
    // Sends as that member, then steps the room until everybody has polled what came.
    void Send(RawMember& from, const Bytes& bytes, Channel channel = Channel::Reliable) {
        // Goes to the transport directly, because RawMember::Send would poll the sender alone.
        // Here each frame steps the server once and then polls all three members, so Cid has
        // received the relay when this returns.
        from.transport->Send(channel, bytes);
        for (int i = 0; i < 4; ++i) {
            rig.Step();
            for (RawMember* m : {&ann, &bob, &cid}) m->transport->Poll(*m);
        }
    }
    // Each actor has a block of kViewIdsPerActor ids. With blocks of 100000, as the expected log
    // texts show, Ann's first view is 100001 and Bob's 200001.
    static constexpr std::int32_t kAnnView = kViewIdsPerActor + 1;     // actor 1, the master
    static constexpr std::int32_t kBobView = 2 * kViewIdsPerActor + 1; // actor 2

    RoomRig rig;
    // The members take the rig by reference while being constructed, so it must be declared before
    // them. They are also initialised in this order, left to right.
    RawMember ann{rig, "Ann"}, bob{rig, "Bob"}, cid{rig, "Cid"};
};

} // namespace

TEST(StreamRelay, TheValuesGoOutAsTheyCameBehindTheServersHeader) {
    StreamRoom room;
    // The view id and the sequence in longer integer forms than an encoder picks: kept as they are.
    Bytes sent = {0x94, 0x0d, 0xce, 0x00, 0x01, 0x86, 0xa1, 0xd2, 0x00, 0x00, 0x00, 0x07};
    const Bytes values = Encode(Value(PlayerValues()));
    sent.insert(sent.end(), values.begin(), values.end());
    // The message now reads: 0x94, an array of four; 0x0d, the type; 0xce 000186a1, view 100001 as
    // uint32; 0xd2 00000007, sequence 7 as int32; then the values. An encoder would write the 7 in
    // one byte, so re-encoding on the way would change the bytes and fail the comparison.
    room.Send(room.ann, sent, Channel::Unreliable);
    ASSERT_EQ(room.cid.streams.size(), 1u);
    // [StreamData, sender 1] then the stream's own view, sequence and values, byte for byte.
    Bytes expected = {0x95, 0x73, 0x01};
    // Skips the sender's array header and type, one byte each. The new header counts five elements
    // instead of four because the sender's number is added.
    expected.insert(expected.end(), sent.begin() + 2, sent.end());
    EXPECT_EQ(room.cid.streams[0], expected);
    // Matching bytes are not enough by themselves: the joined message must also decode, with each
    // field in its place.
    const MessageResult decoded = DecodeMessage(room.cid.streams[0]);
    ASSERT_TRUE(decoded);
    const auto& data = std::get<msg::StreamData>(*decoded.message);
    EXPECT_EQ(data.sender, 1);
    EXPECT_EQ(data.viewId, StreamRoom::kAnnView);
    EXPECT_EQ(data.sequence, 7);
    EXPECT_EQ(data.values, PlayerValues());
}

TEST(StreamRelay, WhatBreaksAStreamsRulesIsDroppedWithALogLine) {
    StreamRoom room;
    ew::LogCapture log(room.rig.serverLog);
    const std::int32_t ann = StreamRoom::kAnnView, bob = StreamRoom::kBobView;
    // The cases run in order against one room, so each starts from the sequences the earlier ones
    // left behind. Moving a row can change the expected result of the rows after it.
    struct Case {
        const char* what;
        // A pointer to member, so the table can name the sender before it is applied to the room
        // as room.*from.
        RawMember StreamRoom::*from;
        Bytes bytes;
        const char* logged; // nullptr: relayed
    };
    // A refused stream must not advance the sequence. Bob's attempt on Ann's view carries 11, yet
    // the later rows still say "not newer than 10". Going from the largest int32 to the smallest
    // is a step of one with wraparound, so it counts as newer. The malformed rows must be logged
    // for their form, whatever their sequence.
    const Case cases[] = {
        {"the owner's first update", &StreamRoom::ann, StreamBytes(ann, 10, PlayerValues()), nullptr},
        {"another player's view", &StreamRoom::bob, StreamBytes(ann, 11, PlayerValues()),
         "stream for view 100001 controlled by actor 1"},
        {"a view nobody made", &StreamRoom::ann, StreamBytes(ann + 1, 1, PlayerValues()),
         "stream for unknown view 100002"},
        {"a scene view from one who is not the master", &StreamRoom::bob, StreamBytes(5, 1, {Value(1.f)}),
         "stream for view 5 controlled by actor 1"},
        {"a scene view from the master", &StreamRoom::ann, StreamBytes(5, 1, {Value(1.f)}), nullptr},
        {"the same sequence again", &StreamRoom::ann, StreamBytes(ann, 10, PlayerValues()),
         "stream for view 100001 with sequence 10, not newer than 10"},
        {"an older sequence", &StreamRoom::ann, StreamBytes(ann, 9, PlayerValues()),
         "stream for view 100001 with sequence 9, not newer than 10"},
        {"a newer one after those", &StreamRoom::ann, StreamBytes(ann, 12, PlayerValues()), nullptr},
        {"one sequence per view: Bob's own starts anywhere", &StreamRoom::bob, StreamBytes(bob, 3, PlayerValues()),
         nullptr},
        {"up to the largest sequence", &StreamRoom::ann,
         StreamBytes(ann, std::numeric_limits<std::int32_t>::max(), PlayerValues()), nullptr},
        {"past it, wrapped around, is newer", &StreamRoom::ann,
         StreamBytes(ann, std::numeric_limits<std::int32_t>::min(), PlayerValues()), nullptr},
        {"a string that is not UTF-8", &StreamRoom::ann, WithValues(ann, 20, {0x91, 0xa2, 0xc0, 0xaf}),
         "malformed: string is not valid UTF-8"},
        {"a float64", &StreamRoom::ann, WithValues(ann, 21, {0x91, 0xcb, 0, 0, 0, 0, 0, 0, 0, 0}),
         "malformed: float64 is not a wire value"},
        {"a map", &StreamRoom::ann, WithValues(ann, 22, {0x91, 0x80}), "malformed: map is not a wire value"},
        {"a Vector3 of the wrong size", &StreamRoom::ann, WithValues(ann, 23, {0x91, 0xd6, 0x02, 0, 0, 0, 0}),
         "malformed: extension type 2 of 4 bytes"},
        {"values that are no array", &StreamRoom::ann, WithValues(ann, 24, {0x01}), "malformed: field 3: expected array"},
        {"a value cut short", &StreamRoom::ann, WithValues(ann, 25, {0x92, 0xc3}), "malformed: truncated msgpack"},
        {"a byte after the message", &StreamRoom::ann, WithValues(ann, 26, {0x90, 0xc0}),
         "malformed: 1 trailing bytes"},
        {"an integer past int32", &StreamRoom::ann, WithValues(ann, 27, {0x91, 0xce, 0x80, 0, 0, 0}),
         "malformed: integer out of int32 range"},
        {"and the stream goes on", &StreamRoom::ann,
         StreamBytes(ann, std::numeric_limits<std::int32_t>::min() + 1, PlayerValues()), nullptr},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the counts below belong to this case alone.
        log.Clear();
        const std::size_t before = room.cid.streams.size();
        room.Send(room.*c.from, c.bytes, Channel::Unreliable);
        if (!c.logged) {
            // Exactly one more: the stream reached Cid and was not relayed twice.
            EXPECT_EQ(room.cid.streams.size(), before + 1) << c.what;
            EXPECT_EQ(log.Count("Dropped message"), 0) << c.what;
        } else {
            EXPECT_EQ(room.cid.streams.size(), before) << c.what;
            // One line per dropped message, and it must carry the expected reason too. On a
            // mismatch the first captured line is printed to show what was logged instead.
            EXPECT_EQ(log.Count("Dropped message from"), 1) << c.what;
            EXPECT_EQ(log.Count(c.logged), 1) << c.what << ": " << (log.Lines().empty() ? "" : log.Lines()[0].text);
        }
    }
}

// Bob's view streams 50, is destroyed, and 51 is dropped as unknown. Created again under the same
// id, it starts at 1. If the old sequence had survived the destruction, 1 would be refused as not
// newer than 50.
TEST(StreamRelay, ADestroyedViewStreamsNoMoreAndANewOneStartsItsOwnSequence) {
    StreamRoom room;
    ew::LogCapture log(room.rig.serverLog);
    room.Send(room.bob, StreamBytes(StreamRoom::kBobView, 50, PlayerValues()), Channel::Unreliable);
    room.Send(room.bob, EncodeMessage(msg::Destroy{StreamRoom::kBobView}));
    room.Send(room.bob, StreamBytes(StreamRoom::kBobView, 51, PlayerValues()), Channel::Unreliable);
    EXPECT_EQ(log.Count("stream for unknown view 200001"), 1);
    msg::Instantiate again;
    again.viewId = StreamRoom::kBobView;
    again.templatePath = "Player";
    room.Send(room.bob, EncodeMessage(again));
    room.Send(room.bob, StreamBytes(StreamRoom::kBobView, 1, PlayerValues()), Channel::Unreliable);
    // The streams with sequences 50 and 1 were relayed; 51 was not.
    EXPECT_EQ(room.cid.streams.size(), 2u);
    EXPECT_EQ(log.Count("not newer"), 0);
}

// The scan must take exactly what the decoder takes: a stream it lets through unchecked would reach
// every receiver, one it refuses wrongly would be lost. Every byte of a few streams is replaced by
// bytes that start each msgpack form, and every message cut short and lengthened, under the
// default limits and tight ones.
TEST(StreamRelay, TheScanTakesExactlyWhatTheDecoderTakes) {
    // The base messages differ in integer widths, signs, nesting and string headers, so a changed
    // byte can land on many kinds of field. The last one, written by hand, reads: type 13 as int8,
    // view 5 as int8, sequence 256 as uint16, and one text "a" with a str8 header.
    const std::vector<Bytes> streams = {
        StreamBytes(kViewIdsPerActor + 1, 7, PlayerValues()),
        StreamBytes(-70000, std::numeric_limits<std::int32_t>::min(),
                    {Value(), Value(std::uint8_t{200}), Value(-33), Value(70000), Value("héllo"),
                     Value(ValueArray{Value(ValueArray{Value(1), Value("a")}), Value(ValueArray{})})}),
        StreamBytes(3, 300, {Value(std::string(40, 'x'))}),
        // An int8 form of a small number is still an int; and a str8 of a short text.
        {0x94, 0xd0, 0x0d, 0xd0, 0x05, 0xcd, 0x01, 0x00, 0x91, 0xd9, 0x01, 'a'},
    };
    // Limits small enough for these streams to run into. The scan has to apply each limit as the
    // decoder does, not just recognise the same forms.
    DecodeLimits tight;
    tight.maxArrayItems = 2;
    tight.maxDepth = 2;
    tight.maxTotalValues = 8;
    tight.maxStringBytes = 3;
    tight.maxBytes = 40;
    const Bytes heads = {0x00, 0x05, 0x7f, 0x80, 0x81, 0x90, 0x93, 0x9f, 0xa0, 0xa3, 0xbf, 0xc0, 0xc1, 0xc2,
                         0xc3, 0xc4, 0xc7, 0xc8, 0xc9, 0xca, 0xcb, 0xcc, 0xcd, 0xce, 0xcf, 0xd0, 0xd1, 0xd2,
                         0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xdb, 0xdc, 0xdd, 0xde, 0xdf, 0xe0, 0xff};
    std::size_t accepted = 0, refused = 0;
    // Runs one message through both readers and compares the verdict first, then the fields. A
    // message that decodes to something other than a Stream counts as refused, and the scan must
    // refuse it as well.
    auto check = [&](const Bytes& bytes, const DecodeLimits& limits) {
        const std::optional<StreamFields> scanned = ScanStream(bytes, limits);
        const MessageResult decoded = DecodeMessage(bytes, limits);
        const auto* stream = decoded ? std::get_if<msg::Stream>(&*decoded.message) : nullptr;
        // A failed ASSERT leaves the lambda, not the test. Past this line both results are present
        // or both absent, so scanned may be dereferenced once stream is known to be set.
        ASSERT_EQ(scanned.has_value(), stream != nullptr)
            << "bytes " << fmt::format("{:02x}", fmt::join(bytes, " ")) << ": decoder says "
            << (decoded ? "ok" : decoded.error);
        // The lambda returns void, so the count is cast to void to fit into the return.
        if (!stream) return void(++refused);
        ++accepted;
        EXPECT_EQ(scanned->viewId, stream->viewId);
        EXPECT_EQ(scanned->sequence, stream->sequence);
        // What the server relays decodes to the same stream.
        const MessageResult relayed = DecodeMessage(StreamDataFrom(9, bytes, *scanned));
        // Decoded under the default limits even when the scan ran with tight ones, since the
        // relayed message has a field more than the one received.
        ASSERT_TRUE(relayed);
        const auto& data = std::get<msg::StreamData>(*relayed.message);
        EXPECT_EQ(data.sender, 9);
        EXPECT_EQ(Encode(Value(data.values)), Encode(Value(stream->values))); // bytes: a changed float may be NaN
    };
    // For one set of limits, the last base message alone gives 572 checks: itself, 12 positions
    // times 43 head bytes, 12 shortened copies and 43 lengthened ones.
    for (const DecodeLimits& limits : {DecodeLimits{}, tight})
        for (const Bytes& base : streams) {
            check(base, limits);
            for (std::size_t i = 0; i < base.size(); ++i) {
                for (std::uint8_t head : heads) {
                    Bytes changed = base;
                    changed[i] = head;
                    check(changed, limits);
                }
                // Keeps the first i bytes, so the lengths run from the empty message to one byte
                // short of the whole.
                check(Bytes(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(i)), limits);
            }
            for (std::uint8_t head : heads) {
                Bytes longer = base;
                // One byte more must be refused even when it would be a complete value itself,
                // like 0x00 or 0xc0.
                longer.push_back(head);
                check(longer, limits);
            }
        }
    // Both verdicts were reached many times, so the comparison saw both sides.
    EXPECT_GT(accepted, 100u);
    // Without these counts the test would also pass if both readers refused everything.
    EXPECT_GT(refused, 1000u);
}

TEST(StreamRelay, WhileSheddingEachViewIsRelayedOncePerTickAndCallsStillPass) {
    StreamRoom room;
    ew::LogCapture log(room.rig.serverLog);
    // The first three messages are just queued on their transports. room.Send queues the call and
    // then steps the server, so all four fall into the same tick. Ann's view gets two updates and
    // Bob's one.
    auto twoUpdatesInOneTick = [&](std::int32_t first) {
        room.ann.transport->Send(Channel::Unreliable, StreamBytes(StreamRoom::kAnnView, first, PlayerValues()));
        room.ann.transport->Send(Channel::Unreliable, StreamBytes(StreamRoom::kAnnView, first + 1, PlayerValues()));
        room.bob.transport->Send(Channel::Unreliable, StreamBytes(StreamRoom::kBobView, first, PlayerValues()));
        room.Send(room.ann, EncodeMessage(msg::Rpc{StreamRoom::kAnnView, "DisplayMessageRPC", RpcTarget::Others, 0,
                                                   false, {Value("still here")}}));
    };
    twoUpdatesInOneTick(1);
    // Not shedding yet, so both of Ann's updates and Bob's are relayed.
    EXPECT_EQ(room.cid.streams.size(), 3u);

    room.rig.server.SetShedding(true);
    EXPECT_EQ(log.Count("Behind:"), 1);
    twoUpdatesInOneTick(3);
    // Three from before plus two. Ann's second update, sequence 4, is the one counted as shed.
    EXPECT_EQ(room.cid.streams.size(), 5u); // Ann's first of the tick and Bob's
    EXPECT_EQ(room.rig.server.Stats().shed, 1u);
    // The next tick relays Ann's view again: what was shed does not count as relayed.
    room.Send(room.ann, StreamBytes(StreamRoom::kAnnView, 5, PlayerValues()), Channel::Unreliable);
    // Sequence 5 is alone in its tick and passes, so the limit of one per view starts afresh with
    // each tick.
    EXPECT_EQ(room.cid.streams.size(), 6u);
    EXPECT_EQ(log.Count("not newer"), 0);

    room.rig.server.SetShedding(false);
    // The closing line reports the single update shed since the server fell behind.
    EXPECT_EQ(log.Count("Caught up: 1 stream updates were not relayed while behind"), 1);
    twoUpdatesInOneTick(6);
    // Six plus three: with shedding off, both of Ann's updates go out again.
    EXPECT_EQ(room.cid.streams.size(), 9u);
    EXPECT_EQ(room.rig.server.Stats().shed, 1u);
    // One call from each of the three rounds, including the round sent while shedding.
    EXPECT_EQ(room.cid.calls, 3);
    // Shed updates are counted and summed up, not logged one by one as dropped messages.
    EXPECT_EQ(log.Count("Dropped message"), 0);
}

// Calls take the same path where their form allows: the scan must agree with the decoder on every
// changed byte, and what is relayed must decode to the call's view, name and arguments.
TEST(StreamRelay, TheCallScanTakesExactlyWhatTheDecoderTakes) {
    // Between them the calls cover three targets, buffered and not, a negative actor number, a
    // nested array and an empty argument list.
    const std::vector<Bytes> calls = {
        EncodeMessage(msg::Rpc{kViewIdsPerActor + 1, "ChopFxRPC", RpcTarget::Others, 0, false,
                               {Value(ew::Vector3(1.f, 2.f, 3.f)), Value(ew::Quaternion(1.f, 0.f, 0.f, 0.f)), Value(4)}}),
        EncodeMessage(msg::Rpc{7, "InfoAcceptRPC", RpcTarget::Player, 3, true,
                               {Value(1.5f), Value(ValueArray{Value(true), Value(false)}), Value(-1), Value(true)}}),
        EncodeMessage(msg::Rpc{1, "x", RpcTarget::All, -5, false, {}}),
    };
    // Adds small numbers around the range of the target field, besides bytes that begin msgpack
    // forms, so that both valid and invalid targets are tried.
    const Bytes heads = {0x00, 0x03, 0x04, 0x7f, 0x80, 0x90, 0x97, 0xa0, 0xa1, 0xc0, 0xc1, 0xc2, 0xc3, 0xc4,
                         0xc7, 0xca, 0xcb, 0xcc, 0xd0, 0xd2, 0xd4, 0xd6, 0xd9, 0xdc, 0xde, 0xe0, 0xff};
    std::size_t accepted = 0;
    // The counterpart of the stream check, under the default limits. Both readers must agree
    // before the fields are compared.
    auto check = [&](const Bytes& bytes) {
        const std::optional<RpcFields> scanned = ScanRpc(bytes);
        const MessageResult decoded = DecodeMessage(bytes);
        const auto* rpc = decoded ? std::get_if<msg::Rpc>(&*decoded.message) : nullptr;
        ASSERT_EQ(scanned.has_value(), rpc != nullptr)
            << "bytes " << fmt::format("{:02x}", fmt::join(bytes, " ")) << ": decoder says "
            << (decoded ? "ok" : decoded.error);
        if (!rpc) return;
        ++accepted;
        EXPECT_EQ(scanned->viewId, rpc->viewId);
        EXPECT_EQ(scanned->name, rpc->name);
        EXPECT_EQ(scanned->target, rpc->target);
        EXPECT_EQ(scanned->targetActor, rpc->targetActor);
        EXPECT_EQ(scanned->buffered, rpc->buffered);
        EXPECT_EQ(scanned->argCount, rpc->args.size());
        // The scan lists argument types up to kListedArgs, while argCount covers them all, so the
        // loop stops at whichever comes first.
        for (std::size_t i = 0; i < rpc->args.size() && i < RpcFields::kListedArgs; ++i)
            EXPECT_EQ(scanned->args[i].type, rpc->args[i].Type());
        // Builds the relayed call from the original bytes and the scanned fields, with 4 as the
        // sender, and decodes it as a receiver would.
        const MessageResult relayed = DecodeMessage(RpcCallFrom(4, bytes, *scanned));
        ASSERT_TRUE(relayed) << relayed.error;
        const auto& call = std::get<msg::RpcCall>(*relayed.message);
        EXPECT_EQ(call.sender, 4);
        EXPECT_EQ(call.viewId, rpc->viewId);
        EXPECT_EQ(call.name, rpc->name);
        EXPECT_EQ(Encode(Value(call.args)), Encode(Value(rpc->args))); // bytes: a changed float may be NaN
    };
    for (const Bytes& base : calls) {
        check(base);
        for (std::size_t i = 0; i < base.size(); ++i) {
            for (std::uint8_t head : heads) {
                Bytes changed = base;
                changed[i] = head;
                check(changed);
            }
            // Shortened copies, from the empty message to one byte short of the whole.
            check(Bytes(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(i)));
        }
    }
    // Shows that some changed calls were still valid, so the field comparisons ran on more than
    // the base messages.
    EXPECT_GT(accepted, 50u);
}
