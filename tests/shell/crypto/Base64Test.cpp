// Base64 writers and the lenient reader.

#include <gtest/gtest.h>

#include "shell/crypto/Base64.h"
#include "shell/crypto/Encoding.h"
#include "shell/crypto/FormatError.h"

using namespace Pellory::RcxCrypto;

TEST(Base64Test, FbFfInBothAlphabets) {
  // The 16 bits split into 111110, 111111 and 1111 padded to 111100, that is 62, 63 and 60. Values
  // 62 and 63 are the two on which the alphabets differ.
  const Bytes fbff = {0xFB, 0xFF};
  EXPECT_EQ(Base64::ToBase64String(fbff), "+/8=");
  EXPECT_EQ(Base64::ToBase64ForUrlString(fbff), "-_8");
  EXPECT_EQ(Base64::FromBase64ForUrlString("-_8"), fbff);
  EXPECT_EQ(Base64::FromBase64String("+/8="), fbff);
}

TEST(Base64Test, ReaderTakesEveryFormOfTheSameBytes) {
  Bytes data;
  // The values fall by 3 and wrap below zero: 1 at i = 83, then 254. One hundred bytes leave one
  // over after 33 groups, so the standard form ends in "==".
  for (int i = 0; i < 100; ++i) data.push_back(std::uint8_t(250 - i * 3));
  const std::string standard = Base64::ToBase64String(data);
  const std::string url = Base64::ToBase64ForUrlString(data);
  ASSERT_EQ(url.find_first_of("+/="), std::string::npos);
  std::string unpadded = standard;
  while (unpadded.back() == '=') unpadded.pop_back();
  std::string lines;
  // Nineteen is not a multiple of four, so line breaks fall inside groups.
  for (std::size_t i = 0; i < standard.size(); i += 19) lines += standard.substr(i, 19) + "\r\n";
  // The last form adds blanks, a stray padding sign and a non-ASCII letter, which the reader
  // skips.
  for (const std::string& form : {standard, url, unpadded, lines, " " + url + "\t=é"}) {
    EXPECT_EQ(Base64::FromBase64ForUrlString(form), data) << form;
  }
}

TEST(Base64Test, LengthsAroundAGroup) {
  // Known encodings of the RFC's test strings, each with its padding dropped in the URL form.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}};
  for (auto [plain, encoded] : cases) {
    const Bytes b = Encoding::UTF8().GetBytes(plain);
    EXPECT_EQ(Base64::ToBase64String(b), encoded);
    EXPECT_EQ(Base64::FromBase64String(encoded), b);
    EXPECT_EQ(Base64::FromBase64ForUrlString(Base64::ToBase64ForUrlString(b)), b);
  }
}

// Five characters are one full group plus one left over, whose 6 bits cannot fill a byte. Padding
// does not help, so "A===" fails the same way.
TEST(Base64Test, OneStrayCharacterIsAFormatError) {
  EXPECT_THROW(Base64::FromBase64ForUrlString("Zm9vY"), FormatError);
  EXPECT_THROW(Base64::FromBase64ForUrlString("A==="), FormatError);
}
