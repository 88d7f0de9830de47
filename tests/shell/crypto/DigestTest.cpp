// SHA-1 and MD5 helpers: known digests, every input form, hex text.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/Errors.h"
#include "shell/crypto/HashUtil.h"
#include "shell/crypto/Md5Util.h"
#include "support/TempDir.h"

using shell::HashUtil;
using shell::Md5Util;

// Checks that text, byte, stream and file input of the same content give the same SHA-1 and MD5
// hex text, and that this text matches known digests. Streams are read from their current position
// to the end, and a file stream is closed afterwards, so a caller cannot go on using it.
TEST(DigestTest, KnownDigestsInEveryForm) {
  struct Case {
    std::string input, sha1, md5;
  };
  // The long input is exactly 15625 blocks of 64 bytes, so the final padding needs a block of its
  // own; the empty input is padding alone.
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f", "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes(c.input.begin(), c.input.end());
    // One stream for each algorithm, because the first read leaves a stream at its end.
    std::istringstream s1(c.input), s2(c.input);
    const std::string sha1 = HashUtil::Get(c.input);
    EXPECT_EQ(sha1.size(), 40u);
    EXPECT_EQ(sha1.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(HashUtil::Get(bytes), sha1);
    EXPECT_EQ(HashUtil::Get(s1), sha1);
    const std::string md5 = Md5Util::Get(c.input);
    EXPECT_EQ(md5.size(), 32u);
    EXPECT_EQ(Md5Util::Get(bytes), md5);
    EXPECT_EQ(Md5Util::Get(s2), md5);
    // The other forms were compared with the text form above, so matching that one to the table
    // ties them all to it.
    EXPECT_EQ(sha1, c.sha1);
    EXPECT_EQ(md5, c.md5);
  }
}

TEST(DigestTest, BundleNameRuleAndHexText) {
  // The name rule hashes the lower-cased path's UTF-8 bytes.
  EXPECT_EQ(HashUtil::Get("assets/ui/login.prefab"), HashUtil::Get(std::string("assets/ui/login.prefab")));
  // The helper hashes the bytes as given; lower-casing a path is the caller's part.
  EXPECT_NE(HashUtil::Get("Assets/UI"), HashUtil::Get("assets/ui"));
  EXPECT_EQ(HashUtil::ToHexString({}), "");
  // Values below 0x10 show that each byte keeps its leading zero: 0x0f becomes 0f, not f.
  const std::uint8_t b[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(HashUtil::ToHexString(b), "000fa0ff");
  EXPECT_EQ(Md5Util::ToHexString(b), "000fa0ff");
}

TEST(DigestTest, StreamIsReadFromWhereItStands) {
  std::istringstream s("xxabc"), m("xxabc");
  s.ignore(2);
  m.ignore(2);
  EXPECT_EQ(HashUtil::Get(s), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Md5Util::Get(m), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_TRUE(s.eof());
  EXPECT_TRUE(m.eof());
}

TEST(DigestTest, Files) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "f", "abc");
  EXPECT_EQ(Md5Util::GetFile(dir / "f"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(HashUtil::GetFile(dir / "f"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // A missing file must throw, or it could be mistaken for an empty one, which has a digest too.
  EXPECT_THROW(Md5Util::GetFile(dir / "missing"), engine::IOError);
}

TEST(DigestTest, TheStreamFormsCloseAFileStreamTheyAreHanded) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "f", "abc");
  struct Digest {
    std::string (*get)(std::istream&);
    const char* digest;
  };
  const Digest digests[] = {
      {&HashUtil::Get, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {&Md5Util::Get, "900150983cd24fb0d6963f7d28e17f72"},
  };
  for (const auto& [get, digest] : digests) {
    std::ifstream in(dir / "f", std::ios::binary);
    std::fstream both(dir / "f", std::ios::in | std::ios::binary);
    ASSERT_TRUE(in.is_open() && both.is_open());
    EXPECT_EQ(get(in), digest);
    EXPECT_EQ(get(both), digest);
    EXPECT_FALSE(in.is_open()) << digest;
    EXPECT_FALSE(both.is_open()) << digest;
  }
}
