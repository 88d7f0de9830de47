// shell-pack through its command line, its output checked against a reference decipherer
// written here from the algorithm alone.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "shell/core/BuildSettings.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/RSAHelper.h"
#include "support/Paths.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// --- Reference: URL-safe Base64 reader and RCX (order Asc), kept deliberately plain. ---

std::vector<int> referenceBase64(const std::string& text) {
  // The place of a character in this string is its six-bit value, so the order must not change.
  // The last two, '-' and '_', stand for 62 and 63 in the URL-safe form.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::vector<int> sextets;
  for (char c : text) {
    const auto at = alphabet.find(c);
    // Characters outside the alphabet are skipped without a word, padding and line breaks among
    // them. A test that cares about them has to look at the text itself.
    if (at != std::string::npos) sextets.push_back(int(at));
  }
  std::vector<int> bytes;
  long bits = 0;
  int count = 0;
  for (int s : sextets) {
    // Takes in six bits at a time and gives out a byte as soon as eight are there. For "YW" the
    // values are 24 and 22: bits becomes 24 * 64 + 22 = 1558 with count 12, then count drops to 4,
    // 1558 >> 4 gives 97 ('a'), and the remainder 1558 % 16 = 6 waits for the next character. Bits
    // left at the end that do not fill a byte are dropped.
    bits = bits * 64 + s;
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(int((bits >> count) % 256));
      bits %= (1L << count);
    }
  }
  return bytes;
}

// Takes the enciphered bytes, each from 0 to 255, and returns the plain ones. The password must
// not be empty, since its length is used as a divisor. The swap and the sum for j treat x and y
// alike, so running the same steps over plain bytes would encipher them.
std::string referenceRcx(const std::vector<int>& data, const std::string& password) {
  std::vector<int> box(256);
  for (int i = 0; i < 256; ++i) box[i] = i;
  int j = 0;
  for (int i = 0; i < 256; ++i) {
    // The cast keeps a password byte above 127 from counting as negative where char is signed,
    // which could make j a negative index.
    j = (j + box[i] + (unsigned char)password[i % password.size()]) % 256;
    std::swap(box[i], box[j]);
  }
  std::string out;
  j = 0;
  for (std::size_t t = 0; t < data.size(); ++t) {
    // The index starts at 1, not 0, and wraps to 0 at the 256th byte. The value is read before the
    // swap below, and the sum for j uses this old value too.
    const int a = box[(t + 1) % 256];
    const int x = data[t];
    const int y = x ^ box[(a + box[(a + j) % 256]) % 256];
    out += char(y);
    // The table is changed by the data itself: both the enciphered and the plain byte pick the
    // entries to swap. One wrong byte therefore disturbs what follows it, so a match over a long
    // text is strong evidence.
    std::swap(box[x], box[y]);
    j = (j + a + x + y) % 256;
  }
  return out;
}

// --- Running the tool. ---

using PackRun = testsupport::ProcessResult;

// Runs the built program as a process of its own and waits for its result. Nothing is carried from
// one call to the next except the files that the calls read and write.
PackRun pack(const std::vector<std::string>& args) {
  return testsupport::runProcess(testsupport::builtProgram("apps/pack/shell-pack").string(), args);
}

fs::path demoSettings() { return testsupport::sourceDir() / "demo" / "build-settings.json"; }

// If the key is missing, get throws on the null value, so the test fails there instead of going on
// with an empty password.
std::string demoPassword() {
  return nlohmann::json::parse(readFile(demoSettings()))["scriptPassword"].get<std::string>();
}

}  // namespace

TEST(ShellPackTest, EncipheredTreeDeciphersWithTheReference) {
  testsupport::TempDir dir;
  const auto src = dir / "lua";
  const std::string main = "require('ui.login.LoginView')\nprint('start')\n";
  const std::string view = "-- 登录界面\nlocal LoginView = { title = 'Connexion ✓' }\nreturn LoginView\n";
  std::string big;
  // The other two scripts are shorter than 256 bytes. This one has thousands, so it takes the
  // cipher's index round its table many times.
  for (int i = 0; i < 2000; ++i) big += "local v" + std::to_string(i) + " = " + std::to_string(i * 31) + "\n";
  fs::create_directories(src / "ui/login");
  writeFile(src / "Main.lua", main);
  writeFile(src / "ui/login/LoginView.lua", view);
  writeFile(src / "ui/Big.lua", big);
  writeFile(src / "ui/readme.txt", "not a script");

  const auto out = dir / "out";
  const PackRun r = pack({"encipher-tree", "--settings", demoSettings().string(), src.string(), out.string()});
  ASSERT_EQ(r.status, 0) << r.output;
  // Three .lua files count and the .txt file does not, so the selection goes by extension. The two
  // checks below make sure that the text file was neither enciphered nor copied.
  EXPECT_NE(r.output.find("enciphered 3 scripts"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(out / "ui/readme.txt.txt"));
  EXPECT_FALSE(fs::exists(out / "ui/readme.txt"));

  // Nothing but the outputs: no temporary file is left behind.
  std::vector<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(out))
    if (entry.is_regular_file()) written.push_back(fs::relative(entry.path(), out).string());
  // A directory iterator promises no order, so the names are sorted before the comparison.
  // Capitals sort before small letters, which puts ui/Big before ui/login.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"Main.lua.txt", "ui/Big.lua.txt", "ui/login/LoginView.lua.txt"}));

  const std::string password = demoPassword();
  // The first element spells out std::pair because the type of the list is deduced from it; the
  // braced ones after it are converted to that type.
  for (const auto& [name, source] : {std::pair{"Main.lua.txt", main}, {"ui/login/LoginView.lua.txt", view},
                                     {"ui/Big.lua.txt", big}}) {
    const std::string text = readFile(out / name);
    // The reference reader would skip these characters, so the deciphered text alone could not
    // show that padding or a line break had slipped in.
    EXPECT_EQ(text.find_first_of("+/=\n"), std::string::npos) << name;
    EXPECT_EQ(referenceRcx(referenceBase64(text), password), source) << name;
  }
}

TEST(ShellPackTest, EncipherAndDecipherOneFile) {
  testsupport::TempDir dir;
  // The accented letter and the CRLF show whether the bytes survive unchanged, with no newline or
  // character set conversion on the way.
  const std::string source = "print('héllo')\r\n";
  writeFile(dir / "a.lua", source);
  const std::string settings = demoSettings().string();
  ASSERT_EQ(pack({"encipher", "--settings", settings, (dir / "a.lua").string(), (dir / "a.lua.txt").string()}).status, 0);
  EXPECT_EQ(referenceRcx(referenceBase64(readFile(dir / "a.lua.txt")), demoPassword()), source);
  // The folder "back" does not exist yet; the command has to create it for this to succeed.
  const PackRun r = pack({"decipher", "--settings", settings, (dir / "a.lua.txt").string(), (dir / "back/a.lua").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(readFile(dir / "back/a.lua"), source);
}

TEST(ShellPackTest, FailuresAreClearAndNonZero) {
  testsupport::TempDir dir;
  const std::string settings = demoSettings().string();
  writeFile(dir / "empty.lua", "");
  // Five characters carry 30 bits: three whole bytes and six bits over, which cannot make a
  // fourth.
  writeFile(dir / "junk.txt", "abcde");
  auto settingsJson = nlohmann::json::parse(readFile(demoSettings()));
  // 16 characters where 63 are asked for. The text is easy to spot, so the loop below can check
  // that an error message does not repeat the password.
  settingsJson["scriptPassword"] = "TOO-SHORT-SECRET";
  writeFile(dir / "bad.json", settingsJson.dump());

  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  // Each case gives the arguments and a piece of the message expected. The case with bad.json also
  // names an empty script, yet it is the password that must be reported. /dev/zero has no end, so
  // a program that tried to read it whole would not come back.
  const Case cases[] = {
      {{}, "A subcommand is required"},
      {{"encipher", (dir / "empty.lua").string(), (dir / "o").string()}, "--settings is required"},
      {{"encipher", "--settings", (dir / "bad.json").string(), (dir / "empty.lua").string(), (dir / "o").string()},
       "scriptPassword: must be 63 printable ASCII characters"},
      {{"encipher", "--settings", settings, (dir / "empty.lua").string(), (dir / "o").string()}, "is empty"},
      {{"encipher", "--settings", settings, (dir / "nothing.lua").string(), (dir / "o").string()}, "nothing.lua"},
      {{"decipher", "--settings", settings, (dir / "junk.txt").string(), (dir / "o").string()},
       "is not an enciphered script"},
      {{"encipher-tree", "--settings", settings, (dir / "no-such-dir").string(), (dir / "o").string()}, "no-such-dir"},
      {{"encipher", "--settings", settings, "/dev/zero", (dir / "o").string()}, "'/dev/zero' is not a regular file"},
      {{"encipher", "--settings", "/dev/zero", (dir / "empty.lua").string(), (dir / "o").string()},
       "not a regular file"},
      {{"bogus", "--settings", settings}, "unknown command 'bogus'"},
      {{"keygen", ""}, "OUT_PREFIX must end in a file name"},
      {{"keygen", (dir / "keys/").string()}, "OUT_PREFIX must end in a file name"},
      {{"keygen", (dir / "nowhere" / "server").string()}, "the folder '" + (dir / "nowhere").string() + "' does not exist"},
      {{"keygen", (dir / "junk.txt" / "server").string()}, "is not a folder"},
  };
  for (const auto& c : cases) {
    const PackRun r = pack(c.args);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("TOO-SHORT-SECRET"), std::string::npos) << r.output;
  }
  // The enciphering and deciphering cases share this output path, so one check after the loop
  // covers them together.
  EXPECT_FALSE(fs::exists(dir / "o"));
  EXPECT_FALSE(fs::exists(".public.xml"));  // the working directory of the tests
  // The prefix "keys/" has no file name part; the refusal must come before the folder is made.
  EXPECT_FALSE(fs::exists(dir / "keys"));
}

TEST(ShellPackTest, DecipherRefusesWhatIsNotAWholeScriptOfThisPassword) {
  testsupport::TempDir dir;
  const std::string settings = demoSettings().string();
  writeFile(dir / "a.lua", "print('日本語')\n");
  ASSERT_EQ(pack({"encipher", "--settings", settings, (dir / "a.lua").string(), (dir / "a.txt").string()}).status, 0);
  const std::string text = readFile(dir / "a.txt");
  auto other = nlohmann::json::parse(readFile(demoSettings()));
  // This password has the required length and is printable, so these settings are accepted and the
  // failure can come only from the difference in passwords.
  other["scriptPassword"] = std::string(63, 'x');
  writeFile(dir / "other.json", other.dump());
  ASSERT_EQ(pack({"encipher", "--settings", (dir / "other.json").string(), (dir / "a.lua").string(),
                  (dir / "other.txt").string()}).status, 0);
  std::string junk;
  // 37 is odd, so 256 steps in a row pass through each byte value once, zero included; 300 steps
  // cover them all.
  for (int i = 0; i < 300; ++i) junk += char(i * 37 + 11);

  struct Case {
    std::string name, content, expected;
  };
  const Case cases[] = {
      {"empty.txt", "", "holds no Base64 text"},
      {"padding.txt", "====\n", "holds no Base64 text"},
      {"junk.bin", junk, "junk.bin"},
      // 12 characters are 9 bytes: "print('" and two of the three bytes of 日.
      {"cut-in-a-letter.txt", text.substr(0, 12), "does not decipher to UTF-8 text"},
      // 14 characters end inside a byte.
      {"cut-in-a-byte.txt", text.substr(0, 14), "cut short or damaged"},
      {"other-password.txt", readFile(dir / "other.txt"), "does not decipher to UTF-8 text"},
  };
  // The cases write to the same out.lua, which must still be absent after each one. The successful
  // run comes after the loop for that reason.
  for (const Case& c : cases) {
    writeFile(dir / c.name, c.content);
    const PackRun r = pack({"decipher", "--settings", settings, (dir / c.name).string(), (dir / "out.lua").string()});
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.name << ": " << r.output;
    EXPECT_FALSE(fs::exists(dir / "out.lua")) << c.name;
  }
  // The whole text with line breaks, as a mail or editor may leave it, still deciphers.
  writeFile(dir / "wrapped.txt", text.substr(0, 8) + "\r\n" + text.substr(8) + "\n");
  const PackRun r = pack({"decipher", "--settings", settings, (dir / "wrapped.txt").string(), (dir / "out.lua").string()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(readFile(dir / "out.lua"), "print('日本語')\n");
}

TEST(ShellPackTest, TreeWithABadScriptStillWritesTheOthers) {
  testsupport::TempDir dir;
  fs::create_directories(dir / "src");
  writeFile(dir / "src/empty.lua", "");
  writeFile(dir / "src/good.lua", "return 1\n");
  const PackRun r = pack({"encipher-tree", "--settings", demoSettings().string(), (dir / "src").string(),
                      (dir / "out").string()});
  // The empty script is refused, and that alone makes the status 1, though the other script is
  // still written.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("empty.lua"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("1 of 2 scripts failed"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(dir / "out/good.lua.txt"));
}

TEST(ShellPackTest, KeygenWritesAUsablePairAndKeepsExistingFiles) {
  testsupport::TempDir dir;
  const std::string prefix = (dir / "server").string();
  const PackRun r = pack({"keygen", prefix});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string pub = readFile(prefix + ".public.xml");
  const std::string priv = readFile(prefix + ".private.xml");
  EXPECT_EQ(shell::RSAHelper::DecryptWithKey(shell::RSAHelper::EncryptWithKey("pair", pub), priv), "pair");
  // An RSA ciphertext is as long as the modulus, so 128 bytes mean a 1024-bit key, however short
  // the message is.
  EXPECT_EQ(shell::RSAHelper::EncryptWithKey("x", pub).size(), 128u);
  struct stat st{};
  ASSERT_EQ(::stat((prefix + ".private.xml").c_str(), &st), 0);
  // st_mode also holds the file type; the mask leaves the permission bits. 0600 lets the owner
  // read and write and gives group and others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The second run must fail and leave the private key as it was read above. With --force the same
  // prefix is accepted, and a different key shows that the pair was really made anew.
  const PackRun again = pack({"keygen", prefix});
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.output.find("--force"), std::string::npos) << again.output;
  EXPECT_EQ(readFile(prefix + ".private.xml"), priv);
  EXPECT_EQ(pack({"keygen", "--force", prefix}).status, 0);
  EXPECT_NE(readFile(prefix + ".private.xml"), priv);
}

TEST(ShellPackTest, HelpAndDigest) {
  for (const char* command : {"encipher", "decipher", "encipher-tree", "keygen", "digest", "sign"}) {
    // The other arguments that a command needs are left out here: help must win over the complaint
    // about them.
    const PackRun r = pack({command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_NE(r.output.find(std::string("Usage: shell-pack ") + command), std::string::npos) << r.output;
  }
  testsupport::TempDir dir;
  writeFile(dir / "f", "abc");
  const PackRun md5 = pack({"digest", (dir / "f").string()});
  // MD5 is the default. The line is the digest in hex, two spaces, the path as given and a
  // newline.
  EXPECT_EQ(md5.output, "900150983cd24fb0d6963f7d28e17f72  " + (dir / "f").string() + "\n");
  const PackRun sha1 = pack({"digest", "-a", "sha1", (dir / "f").string()});
  // A SHA-1 digest has 20 bytes, which makes 40 hex digits.
  EXPECT_EQ(sha1.output.substr(0, 40), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(ShellPackTest, SignPrintsTheSignatureOfTheFileBytesThatThePublicHalfVerifies) {
  testsupport::TempDir dir;
  const std::string prefix = (dir / "hotfix").string();
  ASSERT_EQ(pack({"keygen", prefix}).status, 0);
  // The text looks like Base64, but the signature must cover the characters in the file, not what
  // they would decode to.
  const std::string chunk = "SGVsbG8tX2NodW5r";
  writeFile(dir / "chunk.txt", chunk);
  const PackRun r = pack({"sign", "--key", prefix + ".private.xml", (dir / "chunk.txt").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  // Must stop the test here, since back() and the size minus one below need at least one
  // character.
  ASSERT_FALSE(r.output.empty());
  EXPECT_EQ(r.output.back(), '\n');
  const std::string signature = r.output.substr(0, r.output.size() - 1);
  // 128 bytes make 42 groups of three and one group of two, so 43 groups of four characters.
  EXPECT_EQ(signature.size(), 172u);  // 128 bytes in padded standard Base64
  const auto bytes = Pellory::RcxCrypto::Base64::FromBase64String(signature);
  const std::string pub = readFile(prefix + ".public.xml");
  EXPECT_TRUE(shell::RSAHelper::VerifyWithKey(chunk, bytes, pub));
  // One more newline has to break the signature, which shows that the tool does not trim the file
  // before signing.
  EXPECT_FALSE(shell::RSAHelper::VerifyWithKey(chunk + "\n", bytes, pub));

  const PackRun withPublic = pack({"sign", "--key", prefix + ".public.xml", (dir / "chunk.txt").string()});
  EXPECT_EQ(withPublic.status, 1);
  EXPECT_NE(withPublic.output.find("shell-pack: error: cannot sign"), std::string::npos) << withPublic.output;
  EXPECT_NE(withPublic.output.find("private key is needed"), std::string::npos) << withPublic.output;
  EXPECT_NE(pack({"sign", (dir / "chunk.txt").string()}).status, 0);  // --key is required
}
