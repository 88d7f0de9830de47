// shell-pack bundle and dep dump through the command line: archives named by the bundle-name
// rule, dep.all in both forms, reproducible output and clear failures.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/Paths.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/Programs.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runPack;
using testsupport::readFile;
using testsupport::writeFile;

bool has(const testsupport::ProcessResult& r, const std::string& text) { return r.output.find(text) != std::string::npos; }

TEST(ShellPackBundle, BuildsArchivesAndTheDependencyFileInBothForms) {
  testsupport::TempDir dir("pack-bundle");
  // Two bundles are enough to cover a dependency. The second also stores its file under a name
  // that differs from its path on disk, while the first gives a plain path.
  writeFile(dir / "src/ui/title.txt", "Title");
  writeFile(dir / "src/ui/Panel.template.json", R"({"name":"Panel","components":[]})");
  writeFile(dir / "bundles.json", R"({"bundles": [
    {"assetPath": "UI/Common", "files": ["src/ui/title.txt"]},
    {"assetPath": "UI/Panel", "exportType": "Root", "dependencies": ["UI/Common"],
     "files": [{"file": "src/ui/Panel.template.json", "name": "ui/Panel.template.json"}]}
  ]})");
  // The SHA-1 of "ui/common".
  const std::string common = "2b5c36e5f93dcae8af94468b23a5e7cb7938a49d.ab";
  // The two runs differ only in --binary and the output folder, so their archives can be compared
  // byte for byte. The archive name checked below is the SHA-1 of the asset path in lower case,
  // "UI/Common" becoming "ui/common".
  auto text = runPack({"bundle", (dir / "bundles.json").string(), (dir / "text").string()});
  ASSERT_EQ(text.status, 0) << text.output;
  auto binary = runPack({"bundle", (dir / "bundles.json").string(), (dir / "binary").string(), "--binary"});
  ASSERT_EQ(binary.status, 0) << binary.output;

  // The folder also holds dep.all, so only the .ab files are collected.
  std::vector<std::string> archives;
  for (const auto& e : fs::directory_iterator(dir / "text"))
    if (e.path().extension() == ".ab") archives.push_back(e.path().filename().string());
  ASSERT_EQ(archives.size(), 2u);
  EXPECT_TRUE(fs::exists(dir / "text" / common));
  for (const auto& name : archives) {
    // 40 hexadecimal digits and the 3 characters of ".ab".
    EXPECT_EQ(name.size(), 43u);
    EXPECT_EQ(readFile(dir / "text" / name), readFile(dir / "binary" / name)) << "the same input gives the same bytes";
  }
  // The first bytes tell the two forms apart: ABDT with a line end for text, ABDB for binary.
  // --binary changes this file and leaves the archives as they are.
  EXPECT_EQ(readFile(dir / "text" / "dep.all").substr(0, 6), "ABDT\r\n");
  EXPECT_EQ(readFile(dir / "binary" / "dep.all").substr(0, 4), "ABDB");

  // The output folders are named after the forms, so one string serves as the path and as the
  // expected text. The dump gets no option for the form and has to find it from the file; the
  // records must read the same in both.
  for (const char* form : {"text", "binary"}) {
    SCOPED_TRACE(form);
    auto dump = runPack({"dep", "dump", (dir / form / "dep.all").string()});
    ASSERT_EQ(dump.status, 0) << dump.output;
    EXPECT_TRUE(has(dump, std::string("form: ") + form + ", records: 2\n")) << dump.output;
    EXPECT_TRUE(has(dump, "  debugName: UI/Panel\n  shortName: ui/panel\n"));
    EXPECT_TRUE(has(dump, "  exportType: Root\n  dependencies: 1\n"));
  }
}

TEST(ShellPackBundle, FailuresNameTheirCause) {
  testsupport::TempDir dir("pack-bundle-bad");
  struct Case {
    const char* description;
    const char* message;
  };
  // A and a count as the same bundle because archive names come from the lower-case path, so both
  // would land in one file. B is refused as a dependency because no bundle in the list describes
  // it.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {R"({"bundles": [{"assetPath": "A", "files": ["missing.txt"]}]})", "cannot read"},
      {R"({"bundles": [{"assetPath": "A", "files": ["../outside.txt"]}]})", "leaves the description's folder"},
      {R"({"bundles": [{"assetPath": "A", "files": [], "dependencies": ["B"]}]})", "depends on \"B\""},
      {R"({"bundles": [{"assetPath": "A", "files": []}, {"assetPath": "a", "files": []}]})", "described twice"},
      {R"({"bundles": [{"assetPath": "A", "files": [], "exportType": "Big"}]})", "exportType"},
  };
  // The cases share one description file, rewritten each time, and one output folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    writeFile(dir / "d.json", c.description);
    auto r = runPack({"bundle", (dir / "d.json").string(), (dir / "out").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r, c.message)) << r.output;
  }
  // The header is a valid text one, so the dump gets past it and has to stop at the bad value
  // further in.
  writeFile(dir / "dep.all", "ABDT\r\ndbg\nx.ab\nx\nh\nnot a number\n");
  auto damaged = runPack({"dep", "dump", (dir / "dep.all").string()});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_TRUE(has(damaged, "not a number")) << damaged.output;
}

}  // namespace
