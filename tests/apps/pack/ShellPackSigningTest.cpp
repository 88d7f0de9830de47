// shell-pack update --key: the manifest's detached signature and the hotfix chunk's, under one
// private key, verifiable with its public half, the same bytes on every run; and the refusals
// that keep an update from reaching clients that would refuse it.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "shell/crypto/Base64.h"
#include "shell/crypto/RSAHelper.h"
#include "shell/download/ManifestSignature.h"
#include "support/Paths.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/Programs.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runPack;
using Json = nlohmann::json;
using testsupport::readFile;

// Maps each file's relative path to its bytes, to compare two output folders in one step. The root
// must exist, since the iterator throws otherwise.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[e.path().lexically_relative(root).generic_string()] = readFile(e.path());
  return files;
}

}  // namespace

TEST(ShellPackSigning, UpdateWithAKeySignsTheManifestAndTheHotfixVerifiablyAndTheSameEachTime) {
  testsupport::TempDir dir("pack-signing");
  const fs::path demo = testsupport::sourceDir() / "demo";
  ASSERT_EQ(runPack({"keygen", (dir / "content").string()}).status, 0);
  // This pair signs nothing here. Its public half shows that verification depends on the key, and
  // its private half is the wrong key in the last refusal.
  ASSERT_EQ(runPack({"keygen", (dir / "other").string()}).status, 0);
  const std::string publicKey = readFile(dir / "content.public.xml");
  ASSERT_EQ(runPack({"package", demo.string(), (dir / "package").string()}).status, 0);

  // Package and new content are fixed, so runs differ only in output folder and key. The folder is
  // a name under dir, while the key is a full path.
  const auto update = [&](const std::string& out, const std::string& key) {
    return runPack({"update", (dir / "package").string(), (demo / "1.0.1").string(), (dir / out).string(), "--key", key});
  };
  const auto first = update("server", (dir / "content.private.xml").string());
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("  manifest.sig: the manifest signed as version 1.0.1\n"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("  hotfix/10000.json (signed)\n"), std::string::npos) << first.output;

  const std::string manifest = readFile(dir / "server/manifest");
  const std::string signature = readFile(dir / "server/manifest.sig");
  // An empty error() means the signature holds. Comparing the text rather than a bool puts the
  // reason into the output when the check fails.
  EXPECT_EQ(shell::manifestsig::Verify(signature, manifest, "1.0.1", publicKey).error(), "");
  EXPECT_EQ(Json::parse(signature)["version"], "1.0.1");
  // Signature, manifest and version are those that just passed; only the key differs, so the
  // failure can only come from the key.
  EXPECT_FALSE(shell::manifestsig::Verify(signature, manifest, "1.0.1", readFile(dir / "other.public.xml")));
  const Json hotfix = Json::parse(readFile(dir / "server/hotfix/10000.json"));
  const std::string chunk = hotfix["CSharpHotfix"];
  // Stops here on an empty chunk, for which the signature check below would say nothing about real
  // code.
  ASSERT_FALSE(chunk.empty());
  // The answer carries the signature as Base64 text, which is decoded to raw bytes before the
  // check. The signed data is the chunk string as it stands after JSON parsing.
  EXPECT_TRUE(shell::RSAHelper::VerifyWithKey(
      chunk, Pellory::RcxCrypto::Base64::FromBase64String(hotfix["Signature"].get<std::string>()), publicKey));

  // Deterministic: a second run writes the same bytes; without the key the same files less the signatures.
  const auto second = update("again", (dir / "content.private.xml").string());
  ASSERT_EQ(second.status, 0) << second.output;
  // The trees include both signatures, so a random or time-dependent byte in either would make
  // this fail.
  EXPECT_EQ(tree(dir / "server"), tree(dir / "again"));
  ASSERT_EQ(runPack({"update", (dir / "package").string(), (demo / "1.0.1").string(), (dir / "plain").string()}).status, 0);
  EXPECT_FALSE(fs::exists(dir / "plain/manifest.sig"));
  // The manifest is the same with and without a key because its signature lives in a file of its
  // own. The hotfix answer, by contrast, gains a Signature field.
  EXPECT_EQ(readFile(dir / "plain/manifest"), manifest);
  EXPECT_FALSE(Json::parse(readFile(dir / "plain/hotfix/10000.json")).contains("Signature"));

  // Refusals, with nothing written: a public key; and for an old package whose clients verify,
  // no key or a key of another pair.
  struct Refusal {
    std::string name;
    // Holds whole arguments rather than a path, so that an empty list can stand for a run without
    // --key.
    std::vector<std::string> key;
    std::string error;
  };
  // From here on the old package carries the public key. The run without a key above has to come
  // before this change, since the same command is refused after it.
  auto settings = Json::parse(readFile(dir / "package/build-settings.json"));
  settings["contentPublicKey"] = publicKey;
  testsupport::writeFile(dir / "package/build-settings.json", settings.dump());
  // The first key is half of the right pair but cannot sign, so its refusal names the key file.
  // The other two are refused because of the contentPublicKey just written.
  const Refusal refusals[] = {
      {"a public key", {"--key", (dir / "content.public.xml").string()}, "content.public.xml: "},
      {"no key", {}, "the old package's build settings carry \"contentPublicKey\": its clients refuse an unsigned manifest"},
      {"another pair", {"--key", (dir / "other.private.xml").string()},
       "is not the pair of the old package's \"contentPublicKey\""},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> args = {"update", (dir / "package").string(), (demo / "1.0.1").string(),
                                     (dir / "refused").string()};
    args.insert(args.end(), r.key.begin(), r.key.end());
    const auto run = runPack(args);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("shell-pack: error: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(r.error), std::string::npos) << run.output;
    // The cases share one output folder, which no run may create, not even partly.
    EXPECT_FALSE(fs::exists(dir / "refused"));
  }
  // The same altered package is accepted with the matching private key, which shows that the
  // refusals came from the keys and not from the rewritten settings.
  const auto matching = update("matching", (dir / "content.private.xml").string());
  EXPECT_EQ(matching.status, 0) << matching.output;
}
