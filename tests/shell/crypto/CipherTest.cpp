// RC4, RCX and ThreeRCX: published vectors, round trips, orders, argument checks.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shell/crypto/ArgumentNullError.h"
#include "shell/crypto/HashUtil.h"
#include "shell/crypto/RC4.h"
#include "shell/crypto/RCX.h"
#include "shell/crypto/ThreeRCX.h"

using namespace Pellory::RcxCrypto;

namespace {

std::string hex(const Bytes& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (auto c : b) s += {d[c >> 4], d[c & 15]};
  return s;
}

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i * 7 + 3);
  return b;
}

// The param name of the ArgumentNullError that f throws, or "" if none.
std::string nullParam(const std::function<void()>& f) {
  try {
    f();
  } catch (const ArgumentNullError& e) {
    return e.paramName();
  }
  return "";
}

}  // namespace

TEST(RC4Test, MatchesPublishedVectors) {
  EXPECT_EQ(hex(RC4::Encrypt("Plaintext", "Key")), "bbf316e8d940af0ad3");
  EXPECT_EQ(hex(RC4::Encrypt("pedia", "Wiki")), "1021bf0420");
  EXPECT_EQ(hex(RC4::Encrypt("Attack at dawn", "Secret")), "45a01f645fc35b383552544b9bf5");
  // Key stream of the 40-bit key 0102030405, offsets 0 and 16: nothing is dropped.
  const Bytes key = {1, 2, 3, 4, 5};
  EXPECT_EQ(hex(RC4::Encrypt(Bytes(32, 0), key)),
            "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919");
  // The 8-byte key stream long enough to cross the unrolled loop and its tail.
  const Bytes ks = RC4::Encrypt(Bytes(37, 0), key);
  EXPECT_EQ(RC4::Encrypt(Bytes(13, 0), key), Bytes(ks.begin(), ks.begin() + 13));
}

// Known answers worked out by hand from the algorithm, independent of this code: a fault in
// the key step or the state update changes them, while every round trip would still pass.
TEST(RCXTest, KnownAnswers) {
  struct Case {
    std::string data, pass, asc, desc, three;
  };
  const Case cases[] = {
      {"Plaintext", "Key", "bb3db116e21349d88a", "519e5529492ef3e99f", "aed7d6cb2399b59260"},
      {"Attack at dawn", "Secret", "458d809adb162261fa20867d8831", "f24360e928f003bfb193955a086a",
       "69772069f2ac5c703f423098fd6d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(RCX::Encrypt(c.data, c.pass, OrderType::Asc)), c.asc) << c.data;
    EXPECT_EQ(hex(RCX::Encrypt(c.data, c.pass, OrderType::Desc)), c.desc) << c.data;
    EXPECT_EQ(hex(ThreeRCX::Encrypt(c.data, c.pass)), c.three) << c.data;
  }
  // 300 bytes: the key index wraps past 255 and the state carries over many steps.
  const std::string pass = "round trip password";
  const Bytes d = pattern(300);
  const Bytes asc = RCX::Encrypt(d, pass, OrderType::Asc);
  EXPECT_EQ(hex(Bytes(asc.begin(), asc.begin() + 16)), "e40058ac12e04766ed731e60f8f22f9a");
  EXPECT_EQ(shell::HashUtil::Get(asc), "58f84ed47b0c75a8e400c505cd1f15ee717242d7");
  EXPECT_EQ(shell::HashUtil::Get(RCX::Encrypt(d, pass, OrderType::Desc)), "0072a941d4cec7ba3675909779d87dca5ca220a7");
  EXPECT_EQ(shell::HashUtil::Get(ThreeRCX::Encrypt(d, pass)), "0a75afd61f63f8fceb5d062852cd6aca5323127b");
}

TEST(CipherTest, EveryCipherIsItsOwnInverse) {
  const std::string pass = "round trip password";
  const RC4 rc4(pass);
  const RCX rcx(pass);
  const ThreeRCX three(pass);
  for (std::size_t n : {1, 255, 256, 257, 10000}) {
    SCOPED_TRACE(n);
    const Bytes d = pattern(n);
    for (auto order : {OrderType::Asc, OrderType::Desc}) {
      const Bytes c = rcx.Encrypt(d, order);
      EXPECT_EQ(c.size(), n);
      EXPECT_EQ(rcx.Encrypt(c, order), d);
      EXPECT_EQ(RCX::Encrypt(c, pass, order), d);
    }
    EXPECT_EQ(rc4.Encrypt(rc4.Encrypt(d)), d);
    EXPECT_EQ(RC4::Encrypt(RC4::Encrypt(d, pass), pass), d);
    const Bytes t = three.Encrypt(d);
    EXPECT_NE(t, d);
    EXPECT_EQ(three.Encrypt(t), d);
    EXPECT_EQ(ThreeRCX::Encrypt(t, pass), d);
  }
}

TEST(CipherTest, ThreeRcxIsAscDescAsc) {
  const RCX rcx("k");
  const Bytes d = pattern(300);
  const Bytes expected = rcx.Encrypt(rcx.Encrypt(rcx.Encrypt(d, OrderType::Asc), OrderType::Desc), OrderType::Asc);
  EXPECT_EQ(ThreeRCX("k").Encrypt(d), expected);
}

TEST(RCXTest, OrdersDifferFromTwoBytesOn) {
  const RCX rcx("order");
  EXPECT_EQ(rcx.Encrypt(Bytes{0x41}, OrderType::Asc), rcx.Encrypt(Bytes{0x41}, OrderType::Desc));
  for (std::size_t n : {2, 3, 100}) {
    const Bytes d = pattern(n);
    EXPECT_NE(rcx.Encrypt(d, OrderType::Asc), rcx.Encrypt(d, OrderType::Desc)) << n;
  }
  // Desc walks the data backwards while the key index counts steps: it is Asc over the
  // reversed data, reversed.
  Bytes d = pattern(600), reversed(d.rbegin(), d.rend());
  Bytes asc = rcx.Encrypt(reversed, OrderType::Asc);
  EXPECT_EQ(rcx.Encrypt(d, OrderType::Desc), Bytes(asc.rbegin(), asc.rend()));
}

TEST(CipherTest, FormsOfOneCallAgree) {
  // Text, bytes, encodings and instance versus one-shot forms all reach the same bytes.
  const std::string data = "données ü 漢字";
  const std::string pass = "pässword";
  const Bytes db = bytesOf(data), pb = bytesOf(pass);
  const Bytes r = RCX::Encrypt(db, pb, OrderType::Desc);
  EXPECT_EQ(RCX::Encrypt(data, pass, OrderType::Desc), r);
  EXPECT_EQ(RCX::Encrypt(data, pass, Encoding::UTF8(), OrderType::Desc), r);
  EXPECT_EQ(RCX::Encrypt(db, pass, OrderType::Desc), r);
  EXPECT_EQ(RCX::Encrypt(data, pb, OrderType::Desc), r);
  EXPECT_EQ(RCX(pb).Encrypt(data, OrderType::Desc), r);
  EXPECT_EQ(RCX(pass).Encrypt(data, Encoding::UTF8(), OrderType::Desc), r);

  const Bytes u = RC4::Encrypt(db, pb);
  EXPECT_EQ(RC4::Encrypt(data, pass), u);
  EXPECT_EQ(RC4::Encrypt(data, pb, Encoding::UTF8()), u);
  EXPECT_EQ(RC4(pass).Encrypt(data), u);
  EXPECT_EQ(ThreeRCX::Encrypt(data, pb), ThreeRCX(pass).Encrypt(db));

  // Another encoding changes the bytes of both data and password.
  const Bytes wide = Encoding::Unicode().GetBytes(data);
  EXPECT_EQ(wide.size(), 2 * 12);
  EXPECT_EQ(RC4(pass, Encoding::Unicode()).Encrypt(data), RC4::Encrypt(wide, Encoding::Unicode().GetBytes(pass)));
  EXPECT_EQ(RC4::Encrypt(db, pass, Encoding::Latin1()), RC4::Encrypt(db, Encoding::Latin1().GetBytes(pass)));
  EXPECT_EQ(Encoding::Unicode().GetString(wide), data);
}

TEST(CipherTest, KeyScheduleUsesTheFirst256PasswordBytes) {
  Bytes longPass = pattern(300);
  Bytes other = longPass;
  other[280] ^= 0xFF;
  EXPECT_EQ(RC4::GetKey(longPass, 256), RC4::GetKey(other, 256));
  other[255] ^= 0xFF;
  EXPECT_NE(RC4::GetKey(longPass, 256), RC4::GetKey(other, 256));
  EXPECT_EQ(RCX::GetKey(longPass, 256), RC4::GetKey(longPass, 256));
  const Bytes box = RC4::GetKey(bytesOf("Key"), 256);
  const RC4 rc4("Key");
  EXPECT_EQ(box, Bytes(rc4.keybox().begin(), rc4.keybox().end()));
}

TEST(CipherTest, ArgumentErrorsNameDataBeforePass) {
  const Bytes none, some = {1};
  const auto asc = OrderType::Asc;
  // Empty data is reported first even when the password is empty too.
  EXPECT_EQ(nullParam([&] { RC4::Encrypt("", ""); }), "data");
  EXPECT_EQ(nullParam([&] { RC4::Encrypt(none, none); }), "data");
  EXPECT_EQ(nullParam([&] { RCX::Encrypt("", "", asc); }), "data");
  EXPECT_EQ(nullParam([&] { RCX::Encrypt(none, "", Encoding::UTF8(), asc); }), "data");
  EXPECT_EQ(nullParam([&] { ThreeRCX::Encrypt("", none); }), "data");
  EXPECT_EQ(nullParam([&] { RC4("p").Encrypt(none); }), "data");
  EXPECT_EQ(nullParam([&] { RCX("p").Encrypt("", asc); }), "data");
  EXPECT_EQ(nullParam([&] { ThreeRCX("p").Encrypt(""); }), "data");

  EXPECT_EQ(nullParam([&] { RC4::Encrypt("x", ""); }), "pass");
  EXPECT_EQ(nullParam([&] { RC4::Encrypt(some, none); }), "pass");
  EXPECT_EQ(nullParam([&] { RCX::Encrypt("x", none, asc); }), "pass");
  EXPECT_EQ(nullParam([&] { ThreeRCX::Encrypt(some, ""); }), "pass");
  EXPECT_EQ(nullParam([&] { RC4 c(""); }), "pass");
  EXPECT_EQ(nullParam([&] { ThreeRCX c(""); }), "pass");
  // The byte-password constructor has no check of its own but still refuses while keying.
  EXPECT_EQ(nullParam([&] { RCX c(none); }), "pass");
  EXPECT_THROW(RC4::GetKey(some, 0), engine::ArgumentError);
}
