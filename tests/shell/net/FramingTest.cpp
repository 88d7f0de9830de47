// Framing without sockets: the stream cutter fed read by read, the two frame layouts, and
// the byte collector.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "shell/net/ByteBuffer.h"
#include "shell/net/FrameCutter.h"
#include "shell/net/GameClient.h"

using shell::ByteBuffer;
using shell::FrameCutter;
using shell::GameClient;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Joins the parts in the order given, so one stream can hold several frames, or a whole frame and
// a piece of another. An empty part adds nothing.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// An incoming frame on the wire: length, message id, session id, return id, body.
Bytes incoming(std::uint16_t messageId, std::uint32_t sessionId, std::uint32_t returnId, const Bytes& body) {
  Bytes out;
  // Writes the low `size` bytes of `v`, highest byte first: put(13, 4) appends 0, 0, 0, 13. Bits
  // above `size` bytes are dropped.
  auto put = [&](std::uint64_t v, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(std::uint8_t(v >> (8 * i)));
  };
  // The length counts the 10 header bytes and the body but not its own four bytes. A 3-byte body
  // gives a length of 13 and 17 bytes on the wire.
  put(GameClient::RECEIVE_HEADER + body.size(), 4);
  put(messageId, 2);
  put(sessionId, 4);
  put(returnId, 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The part of a frame the cutter cases compare. The defaulted equality lets EXPECT_EQ check whole
// vectors of messages, order included.
struct Message {
  std::uint32_t messageId;
  Bytes body;
  bool operator==(const Message&) const = default;
};

// One stream and how it is split. `reads` lists all reads but the last, so `deliveredAfter` has
// one entry more than `reads`, and an empty `reads` means the whole stream arrives at once. When
// `error` is set, `deliveredAfter` and `keptAtEnd` are not compared; `messages` still is.
struct CutCase {
  const char* name;
  Bytes stream;
  std::vector<std::size_t> reads;     // sizes of the reads; the last read takes the rest
  std::vector<std::size_t> deliveredAfter;  // messages delivered in total after each read
  std::vector<Message> messages;
  std::size_t keptAtEnd;              // bytes waiting for the next read
  std::string error;                  // a fragment of the error that ends the stream, or empty
  std::uint32_t maxFrameLength = FrameCutter::DEFAULT_MAX_FRAME_LENGTH;
};

// Frames a, b and c take 17, 14 and 314 bytes on the wire. In the many-reads case the first seven
// reads add up to 17, which completes a; three more bytes complete nothing, and the last 11
// complete b. In the case with reads 4 and 13 the stream is used up, so the final read has 0 bytes
// and must deliver nothing new. The limit is held against the length field's value: a 6-byte body
// gives 16 and passes, a 7-byte body gives 17 and fails. Bad lengths are followed by a good frame
// in two cases, to show that cutting stops there.
std::vector<CutCase> cutCases() {
  const Bytes a = incoming(1, 10, 100, {0xAA, 0xBB, 0xCC});  // 17 bytes on the wire
  const Bytes b = incoming(2, 20, 200, {});
  const Bytes c = incoming(3, 30, 300, Bytes(300, 0x5A));
  return {
      {"split inside the length field", a, {2}, {0, 1}, {{1, {0xAA, 0xBB, 0xCC}}}, 0, ""},
      {"split inside the body", a, {15}, {0, 1}, {{1, {0xAA, 0xBB, 0xCC}}}, 0, ""},
      {"split right after the length field", a, {4}, {0, 1}, {{1, {0xAA, 0xBB, 0xCC}}}, 0, ""},
      {"three frames in one read", cat({a, b, c}), {}, {3}, {{1, {0xAA, 0xBB, 0xCC}}, {2, {}}, {3, Bytes(300, 0x5A)}}, 0,
       ""},
      {"a frame and the start of the next", cat({a, Bytes(c.begin(), c.begin() + 9)}), {}, {1},
       {{1, {0xAA, 0xBB, 0xCC}}}, 9, ""},
      {"frames over many small reads", cat({a, b}), {1, 1, 1, 1, 1, 5, 7, 3}, {0, 0, 0, 0, 0, 0, 1, 1, 2},
       {{1, {0xAA, 0xBB, 0xCC}}, {2, {}}}, 0, ""},
      {"4 lone bytes wait for more", Bytes{0, 0, 0, 12}, {}, {0}, {}, 4, ""},
      {"4 lone bytes, then the rest", cat({a}), {4, 13}, {0, 1, 1}, {{1, {0xAA, 0xBB, 0xCC}}}, 0, ""},
      {"an endless length field", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01}, {}, {0}, {}, 0,
       "a frame length of 4294967295 bytes is above the limit of 16777216 bytes"},
      {"a length at the limit", incoming(7, 0, 0, Bytes(6, 1)), {}, {1}, {{7, Bytes(6, 1)}}, 0, "", 16},
      {"a length just above the limit", incoming(7, 0, 0, Bytes(7, 1)), {}, {0}, {}, 0, "above the limit of 16 bytes",
       16},
      {"a frame shorter than the header", cat({Bytes{0, 0, 0, 3, 1, 2, 3}, a}), {}, {0}, {}, 0,
       "a frame of 3 bytes is shorter than the 10-byte message header"},
      {"an empty frame", cat({Bytes{0, 0, 0, 0}, a}), {}, {0}, {}, 0, "a frame of 0 bytes is shorter"},
  };
}

}  // namespace

// Feeds each stream to a new cutter and records the running message total after each read, so a
// frame delivered too early or too late fails even when the final list is right.
TEST(FrameCutter, CutsTheStreamReadByRead) {
  for (const auto& tc : cutCases()) {
    SCOPED_TRACE(tc.name);
    FrameCutter cutter(tc.maxFrameLength);
    std::vector<Message> got;
    std::vector<std::size_t> deliveredAfter;
    std::string error;
    // The game client's header reader, as on the connection.
    auto onFrame = [&](std::span<const std::uint8_t> frame) {
      // The span does not own its bytes, so the body is copied into `got` before the callback
      // returns.
      auto in = GameClient::ReadIncoming(frame);
      got.push_back({in.messageId, Bytes(in.body.begin(), in.body.end())});
    };
    std::size_t at = 0;
    try {
      // Runs once more than there are listed sizes; that extra turn takes what is left of the
      // stream, which may be nothing.
      for (std::size_t i = 0; i <= tc.reads.size(); ++i) {
        const std::size_t n = i < tc.reads.size() ? tc.reads[i] : tc.stream.size() - at;
        cutter.OnReceive(tc.stream.data() + at, n, onFrame);
        at += n;
        deliveredAfter.push_back(got.size());
      }
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Checked for failing streams too: messages cut before the error must be there, and none from
    // after it.
    EXPECT_EQ(got, tc.messages);
    if (tc.error.empty()) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(deliveredAfter, tc.deliveredAfter);
      EXPECT_EQ(cutter.Buffered(), tc.keptAtEnd);
      EXPECT_EQ(cutter.RemainingBytes(), 0u);
    } else {
      // Only a fragment has to match, and the full text is printed on a mismatch.
      EXPECT_NE(error.find(tc.error), std::string::npos) << error;
    }
  }
}

TEST(FrameCutter, KeepsOnlyThePartialFrameBuffered) {
  // Many frames through one cutter: the stream never holds more than one partial frame plus a read.
  FrameCutter cutter;
  // The 1000 frames have bodies of 0 to 49 bytes, so they take 14 to 63 bytes each and 38500 in
  // total.
  Bytes stream;
  for (int i = 0; i < 1000; ++i) {
    Bytes f = incoming(std::uint16_t(i), 0, 0, Bytes(std::size_t(i % 50), std::uint8_t(i)));
    stream.insert(stream.end(), f.begin(), f.end());
  }
  std::size_t frames = 0, maxBuffered = 0;
  // Reads of 37 bytes drift against the frame borders, so the cuts fall at many different places,
  // inside length fields, headers and bodies. The last read is cut to the 20 bytes that remain.
  for (std::size_t at = 0; at < stream.size(); at += 37) {
    cutter.OnReceive(stream.data() + at, std::min<std::size_t>(37, stream.size() - at),
                     [&](std::span<const std::uint8_t>) { ++frames; });
    maxBuffered = std::max(maxBuffered, cutter.Buffered());
  }
  EXPECT_EQ(frames, 1000u);
  EXPECT_EQ(cutter.Buffered(), 0u);
  // The longest frame takes 4 + 10 + 49 = 63 bytes, so what waits between reads must stay below
  // 64. A cutter that kept delivered frames would soon pass this.
  EXPECT_LT(maxBuffered, 4 + GameClient::RECEIVE_HEADER + 50);
}

TEST(GameClientFrames, OutgoingAndIncomingLayouts) {
  // Message id 1, user id 2, session id 3, payload AA BB.
  const Bytes payload{0xAA, 0xBB};
  // The outgoing length is 16: 2 bytes of message id, 8 of user id, 4 of session id and 2 of
  // payload. Integers go highest byte first.
  EXPECT_EQ(GameClient::BuildFrame(1, 2, 3, payload),
            (Bytes{0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                   0x03, 0xAA, 0xBB}));
  // Combine reverses its parts in place, as the next test shows; building a frame must leave the
  // caller's payload as it was.
  EXPECT_EQ(payload, (Bytes{0xAA, 0xBB}));
  // Every field at its widest, so no byte of a field lands in its neighbour.
  const Bytes wide = GameClient::BuildFrame(0xFFFE, 0x0102030405060708ull, 0xA1B2C3D4, {});
  EXPECT_EQ(wide, (Bytes{0, 0, 0, 14, 0xFF, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8, 0xA1, 0xB2, 0xC3, 0xD4}));

  const Bytes body{0x00, 0x05, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x09, 0xCC};
  // ReadIncoming takes the frame without its length field: 2 bytes of message id, 4 of session id,
  // 4 of return id, and the rest is the body.
  auto in = GameClient::ReadIncoming(body);
  EXPECT_EQ(in.messageId, 5u);
  EXPECT_EQ(in.sessionId, 7u);
  EXPECT_EQ(in.returnId, 9u);
  EXPECT_EQ(Bytes(in.body.begin(), in.body.end()), Bytes{0xCC});
  // The top bit is set in each field, so a signed read would show up as a wrong value. The frame
  // is exactly the 10 header bytes, which is accepted and gives an empty body.
  const Bytes high{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x01};
  in = GameClient::ReadIncoming(high);
  EXPECT_EQ(in.messageId, 0xFFFFu);
  EXPECT_EQ(in.sessionId, 0xFFFFFFFEu);
  EXPECT_EQ(in.returnId, 0x80000001u);
  EXPECT_TRUE(in.body.empty());
}

TEST(GameClientFrames, CombineAndBreakBytesReverseTheirParts) {
  std::vector<Bytes> parts{{1, 2, 3}, {}, {4, 5}};
  // Each part is reversed on its own while the parts keep their order; the empty one adds nothing.
  EXPECT_EQ(GameClient::Combine(parts), (Bytes{3, 2, 1, 5, 4}));
  EXPECT_EQ(parts[0], (Bytes{3, 2, 1}));  // reversed in place
  const Bytes b{1, 2, 3, 4, 5};
  // Start 1 and count 3 select 2, 3, 4. With false as the last argument they come back reversed,
  // with true in their own order.
  EXPECT_EQ(GameClient::BreakBytes(b, 1, 3, false), (Bytes{4, 3, 2}));
  EXPECT_EQ(GameClient::BreakBytes(b, 1, 3, true), (Bytes{2, 3, 4}));
  // Start 5 with count 0 sits right at the end and is allowed. Start 3 with count 3 would end at 6
  // in a 5-byte array and throws.
  EXPECT_EQ(GameClient::BreakBytes(b, 5, 0, false), Bytes{});
  EXPECT_THROW(GameClient::BreakBytes(b, 3, 3, false), engine::ArgumentError);
  EXPECT_THROW(GameClient::BreakBytes(b, -1, 1, false), engine::ArgumentError);
}

TEST(ByteBuffer, WritesLittleEndianIntegersAndBigEndianFloats) {
  ByteBuffer w;
  w.WriteByte(0x7F);
  w.WriteShort(-2);
  w.WriteInt(0x01020304);
  w.WriteLong(-1);
  w.WriteFloat(1.0f);
  w.WriteDouble(-2.0);
  // The string is preceded by a 2-byte little-endian length that counts UTF-8 bytes, not
  // characters: é takes two, so the length is 3.
  w.WriteString("hé");
  w.WriteBytes(Bytes{9, 8});
  const Bytes bytes = w.ToBytes();
  EXPECT_EQ(bytes, (Bytes{0x7F, 0xFE, 0xFF, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 'h', 0xC3, 0xA9, 9, 8}));

  // The bytes carry no type marks, so the reads must follow the order of the writes.
  ByteBuffer r(bytes);
  EXPECT_EQ(r.ReadByte(), 0x7F);
  EXPECT_EQ(r.ReadShort(), -2);
  EXPECT_EQ(r.ReadInt(), 0x01020304);
  EXPECT_EQ(r.ReadLong(), -1);
  EXPECT_EQ(r.ReadFloat(), 1.0f);
  EXPECT_EQ(r.ReadDouble(), -2.0);
  EXPECT_EQ(r.ReadString(), "hé");
  EXPECT_EQ(r.ReadBytes(5), (Bytes{9, 8}));  // fewer when the stream ends first
  EXPECT_THROW(r.ReadByte(), shell::EndOfStreamError);

  // ReadBytes without an argument first reads a 4-byte little-endian count. Unlike ReadBytes(n),
  // it throws when fewer bytes are left than the count asks for.
  ByteBuffer counted(Bytes{2, 0, 0, 0, 0xAB, 0xCD, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0, 0, 0});
  EXPECT_EQ(counted.ReadBytes(), (Bytes{0xAB, 0xCD}));
  EXPECT_EQ(counted.ReadUnit32(), 0xFFFFFFFFu);
  EXPECT_THROW(counted.ReadBytes(), shell::EndOfStreamError);  // counts 5, holds 0

  // The cast makes the argument a Bytes pointer, which selects the pointer constructor. Reading
  // from this buffer is an invalid operation, not an end of stream, even though a byte was just
  // written.
  ByteBuffer fromNothing(static_cast<const Bytes*>(nullptr));
  fromNothing.WriteByte(1);  // an empty buffer with a writer
  EXPECT_THROW(fromNothing.ReadByte(), engine::InvalidOperationError);
  // Closing lets go of the stream; writes and ToBytes after that throw.
  fromNothing.Close();
  EXPECT_FALSE(fromNothing.stream);
  EXPECT_THROW(fromNothing.WriteByte(1), engine::InvalidOperationError);
  EXPECT_THROW(fromNothing.ToBytes(), engine::InvalidOperationError);
}
