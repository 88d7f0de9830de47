// Bundle archives: what the writer builds loads back by name and type from every source,
// a loaded archive is refused a second time, and damage of any kind is a load failure.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/BundleArchive.h"
#include "engine/assets/BundleArchiveWriter.h"
#include "engine/assets/BundleAssetKinds.h"
#include "engine/assets/BundleDownloadHandler.h"
#include "engine/assets/Shader.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Errors.h"
#include "engine/core/SceneObject.h"
#include "support/TestEngine.h"
#include "support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;
using engine::BundleArchive;
using engine::BundleAssetKind;

// A 3x2 RGBA PNG.
const std::vector<std::uint8_t> kPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x86, 0x19, 0x90, 0x39, 0x00, 0x9b, 0x7e, 0x0b,
    0xf5, 0x0f, 0x5f, 0x26, 0x22, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// One asset of each kind the tests load. The order of the add() calls and the count of four are
// relied on below. The bundle name goes into the archive's index and identifies it there, whatever
// the file is called.
std::vector<std::uint8_t> sampleArchive(const std::string& bundleName = "sample.ab") {
  engine::BundleArchiveWriter w(bundleName);
  w.add("ui/Hero.template.json", BundleAssetKind::Template, std::string(R"({"name":"x","components":[]})"));
  w.add("ui/dot.png", BundleAssetKind::Texture, kPng);
  w.add("text/hello.txt", BundleAssetKind::Text, std::string("hello"));
  w.add("fx/fade.shader", BundleAssetKind::Shader, std::string("void main() {}"));
  return w.build();
}

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  // Lets callers write straight to nested paths such as assets/AssetBundles/inner.ab.
  fs::create_directories(path.parent_path());
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before a caller loads it. Binary mode keeps newline bytes as they are.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // istreambuf_iterator takes raw characters and skips no white space, as binary data needs. A
  // file that cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BundleArchive, LoadsEveryAssetByNameAndTypeInArchiveOrder) {
  // Declared first and so destroyed last, after the archive and the assets that the test still
  // holds.
  testsupport::TestEngine t;
  const auto file = t.root() / "sample.ab";
  writeBytes(file, sampleArchive());
  auto loaded = BundleArchive::loadFromFile(file.string());
  // A failed load has no archive, so the test must stop here before the pointer is dereferenced.
  ASSERT_EQ(loaded.status, BundleArchive::LoadStatus::Loaded) << loaded.error;
  auto& ab = *loaded.archive;
  EXPECT_EQ(ab.bundleName(), "sample.ab");
  // The order is that of the add() calls. Sorted names would begin with "fx/fade.shader".
  EXPECT_EQ(ab.getAllAssetNames(),
            (std::vector<std::string>{"ui/Hero.template.json", "ui/dot.png", "text/hello.txt", "fx/fade.shader"}));

  auto texture = ab.loadAsset<engine::Texture>("ui/dot.png");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 3);
  // The object's name is the asset name without its folder and extension.
  EXPECT_EQ(texture->name(), "dot");
  EXPECT_EQ(ab.loadAsset("ui/dot.png"), texture) << "one live object per asset";
  // A texture asset can also be asked for as a sprite. The sprite lies over the texture object
  // already loaded, not a second decoding, and its rect spans the full width of 3 pixels.
  auto sprite = ab.loadAsset<engine::Sprite>("ui/dot.png");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture(), texture);
  EXPECT_EQ(sprite->rect().width, 3);

  EXPECT_EQ(ab.loadAsset<engine::TextAsset>("text/hello.txt")->text(), "hello");
  EXPECT_EQ(ab.loadAsset<engine::Shader>("fx/fade.shader")->source(), "void main() {}");
  auto prefab = ab.loadAsset<engine::TemplateAsset>("ui/Hero.template.json");
  ASSERT_TRUE(prefab);
  auto* clone = prefab->instantiate();
  // The clone is named after the asset, "ui/Hero.template.json" cut down to "Hero", and not after
  // the "x" in the template's own JSON.
  EXPECT_EQ(clone->name(), "Hero");

  // Another type than the asset's own, or an unknown name: null.
  EXPECT_FALSE(ab.loadAsset<engine::Texture>("text/hello.txt"));
  EXPECT_FALSE(ab.loadAsset<engine::Sprite>("text/hello.txt"));
  EXPECT_FALSE(ab.loadAsset("no/such"));
}

TEST(BundleArchive, ASecondLoadIsRefusedUntilTheFirstIsUnloaded) {
  testsupport::TestEngine t;
  const auto file = t.root() / "sample.ab";
  writeBytes(file, sampleArchive());
  auto first = BundleArchive::loadFromFile(file.string());
  ASSERT_TRUE(first.archive);
  // Another source and another label, yet the same archive: the name in the index, "sample.ab", is
  // what clashes.
  auto second = BundleArchive::loadFromMemory(readBytes(file), "copy");
  EXPECT_EQ(second.status, BundleArchive::LoadStatus::AlreadyLoaded);
  EXPECT_FALSE(second.archive);
  EXPECT_TRUE(t.logged("is already loaded"));
  // The refused load leaves no entry behind in the list of loaded archives.
  EXPECT_EQ(BundleArchive::getAllLoaded().size(), 1u);

  // Unloading and keeping the objects: they stay usable; the name is free again.
  auto text = first.archive->loadAsset<engine::TextAsset>("text/hello.txt");
  // With false the archive lets go of its objects without destroying them. The archive object can
  // still be called but answers as an empty one, with no names and no assets.
  first.archive->unload(false);
  EXPECT_FALSE(first.archive->isLoaded());
  EXPECT_TRUE(first.archive->getAllAssetNames().empty());
  EXPECT_FALSE(first.archive->loadAsset("text/hello.txt"));
  // A frame runs before the check, so that a destruction put off to a later point of the frame
  // would show.
  t.frames(1);
  EXPECT_FALSE(text->isDestroyed());
  EXPECT_EQ(text->text(), "hello");

  // Unloading and destroying them.
  auto again = BundleArchive::loadFromFile(file.string());
  // The name is free although the first archive object and its text asset are both still held
  // here.
  ASSERT_TRUE(again.archive);
  auto texture = again.archive->loadAsset("ui/dot.png");
  // With true the objects go as well. The pointer held here remains valid to ask, and reports the
  // object as destroyed after the next frame.
  again.archive->unload(true);
  t.frames(1);
  EXPECT_TRUE(texture->isDestroyed());
}

TEST(BundleArchive, LoadsAsynchronouslyFromFilesAndFromEntriesOfAPackage) {
  testsupport::TestEngine t;
  const auto bytes = sampleArchive("inner.ab");
  // A zipped package and an unpacked one hold the bundle under assets/AssetBundles/.
  const auto zipped = t.root() / "package.zip";
  testsupport::ZipBuilder().add("assets/AssetBundles/inner.ab", bytes).write(zipped);
  writeBytes(t.package() / "assets" / "AssetBundles" / "inner.ab", bytes);

  // Four ways to write the place of one bundle: a plain file, an entry of a zip after "!", the
  // same as a jar: URL with "!/", and a folder addressed as if it were a zip. All of them have to
  // give the same archive.
  for (const std::string& path :
       {(t.package() / "assets" / "AssetBundles" / "inner.ab").string(), zipped.string() + "!assets/AssetBundles/inner.ab",
        "jar:file://" + zipped.string() + "!/assets/AssetBundles/inner.ab",
        t.package().string() + "!assets/AssetBundles/inner.ab"}) {
    SCOPED_TRACE(path);
    auto op = BundleArchive::loadFromFileAsync(path);
    EXPECT_FALSE(op->isDone()) << "done only in a later frame";
    // Loading takes real time, so frames are run until the operation reports its end and not for a
    // fixed count.
    ASSERT_TRUE(t.runUntilWall([&] { return op->isDone(); }));
    ASSERT_TRUE(op->archive()) << op->error();
    EXPECT_EQ(op->archive()->loadAsset<engine::TextAsset>("text/hello.txt")->text(), "hello");
    // Each path leads to the bundle named "inner.ab", so without this unload the next round would
    // be refused as already loaded.
    op->archive()->unload(false);
  }

  // The zip is there but the entry is not. The operation must still finish, with a status and a
  // reason, or a caller waiting on isDone() would wait without end.
  auto missing = BundleArchive::loadFromFileAsync(zipped.string() + "!assets/AssetBundles/none.ab");
  ASSERT_TRUE(t.runUntilWall([&] { return missing->isDone(); }));
  EXPECT_EQ(missing->status(), BundleArchive::LoadStatus::Invalid);
  EXPECT_NE(missing->error().find("no entry"), std::string::npos);
}

TEST(BundleArchive, TheDownloadHandlerOpensTheBodyOfARequest) {
  testsupport::TestEngine t;
  writeBytes(t.package() / "assets" / "AssetBundles" / "inner.ab", sampleArchive("inner.ab"));
  // get() only prepares the request. Nothing is fetched until start() is called on it below.
  auto ok = engine::BundleDownloadHandler::get("jar:file://" + t.package().string() + "!/assets/AssetBundles/inner.ab");
  auto missing = engine::BundleDownloadHandler::get("jar:file://" + t.package().string() + "!/assets/AssetBundles/gone.ab");
  EXPECT_FALSE(ok->archive()) << "not before the request is done";
  ok->request()->start();
  missing->request()->start();
  ASSERT_TRUE(t.runUntilWall([&] { return ok->request()->isDone() && missing->request()->isDone(); }));
  auto archive = ok->archive();
  ASSERT_TRUE(archive) << ok->error();
  // The second call must hand back the kept archive: opening the body again would meet the
  // bundle's own name, still loaded, and be refused.
  EXPECT_EQ(ok->archive(), archive) << "decoded once";
  EXPECT_EQ(archive->getAllAssetNames().size(), 4u);
  EXPECT_FALSE(missing->archive());
  EXPECT_EQ(missing->status(), BundleArchive::LoadStatus::Invalid);
}

// Zips made by hand, each damaged in one way; file and memory loads must both refuse them.
TEST(BundleArchive, DamagedArchivesAreLoadFailuresNeverCrashes) {
  testsupport::TestEngine t;
  const auto good = sampleArchive();
  // Wraps asset records in an index that is otherwise valid, so that each case has the one fault
  // it is named for.
  auto index = [](const std::string& assets) {
    return R"({"format":"bundle-archive","version":1,"name":"b","assets":[)" + assets + "]}";
  };
  auto zipWith = [](std::vector<std::pair<std::string, std::string>> entries) {
    testsupport::ZipBuilder zip;
    for (auto& [name, content] : entries) zip.add(name, content);
    return zip;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // A piece of the expected error text. Checking it catches a case that is refused, but for
    // another reason than the one meant.
    const char* reason;
  };
  std::vector<Case> cases;
  // The builder writes to a path, so the bytes go through a file and are read back. The file can
  // be reused because each case keeps its own copy of the bytes.
  auto fromZip = [&](const char* what, const testsupport::ZipBuilder& zip, const char* reason) {
    const auto path = t.root() / "made.zip";
    zip.write(path);
    cases.push_back({what, readBytes(path), reason});
  };
  // 300 bytes are more than the 22 of the end record every zip needs, so the length alone does not
  // give it away.
  cases.push_back({"garbage", std::vector<std::uint8_t>(300, 0x5a), "zip"});
  cases.push_back({"empty", {}, "empty"});
  // A zip keeps its directory of entries at the end, so the first half has none.
  cases.push_back({"cut in half", std::vector<std::uint8_t>(good.begin(), good.begin() + long(good.size() / 2)), "zip"});
  fromZip("no index", zipWith({{"assets/0.txt", "x"}}), "no index");
  fromZip("index not JSON", zipWith({{"bundle-index.json", "{nope"}}), "JSON");
  fromZip("wrong version",
          zipWith({{"bundle-index.json", R"({"format":"bundle-archive","version":2,"name":"b","assets":[]})"}}), "version");
  fromZip("entry missing", zipWith({{"bundle-index.json", index(R"({"name":"a","kind":"text","entry":"assets/0","size":1})")}}),
          "no entry");
  // The index claims 9 bytes where the entry "abc" has 3.
  fromZip("size differs",
          zipWith({{"bundle-index.json", index(R"({"name":"a","kind":"text","entry":"assets/0","size":9})")},
                   {"assets/0", "abc"}}),
          "the index says 9");
  // The zip has no such entry either, yet the reason must be the path: it is checked before the
  // entry is looked up.
  fromZip("entry climbs out",
          zipWith({{"bundle-index.json", index(R"({"name":"a","kind":"text","entry":"../0","size":1})")}}), "climbs out");
  // The two records point to different entries that both exist, so the name is all they share. The
  // comma ending the first literal joins them into one JSON list.
  fromZip("name used twice",
          zipWith({{"bundle-index.json", index(R"({"name":"a","kind":"text","entry":"assets/0","size":1},)"
                                               R"({"name":"a","kind":"text","entry":"assets/1","size":1})")},
                   {"assets/0", "x"},
                   {"assets/1", "y"}}),
          "twice");
  // The entry exists and its size is right, which leaves the kind as the only fault.
  fromZip("unknown kind",
          zipWith({{"bundle-index.json", index(R"({"name":"a","kind":"mesh","entry":"assets/0","size":1})")},
                   {"assets/0", "x"}}),
          "unknown kind");
  // About 93 GiB, beyond what 32 bits hold. The entry has one byte, so the reason shows that the
  // limit is checked before the size is compared with the entry.
  fromZip("size beyond the limit",
          zipWith({{"bundle-index.json", index(R"({"name":"a","kind":"text","entry":"assets/0","size":99999999999})")},
                   {"assets/0", "x"}}),
          "larger than");
  // Turned into an unsigned number, -1 would become a huge size, so the sign has to be refused as
  // such.
  fromZip("negative size",
          zipWith({{"bundle-index.json", index(R"({"name":"a","kind":"text","entry":"assets/0","size":-1})")},
                   {"assets/0", "x"}}),
          "byte count");

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = t.root() / "damaged.ab";
    writeBytes(file, c.bytes);
    // Both loads run before the body does. Neither may keep the name "b", or the other would come
    // back as AlreadyLoaded and not as Invalid.
    for (auto result : {BundleArchive::loadFromFile(file.string()), BundleArchive::loadFromMemory(c.bytes, "memory")}) {
      EXPECT_EQ(result.status, BundleArchive::LoadStatus::Invalid);
      EXPECT_FALSE(result.archive);
      EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
  }
  // No refused archive may stay registered, whichever step refused it.
  EXPECT_TRUE(BundleArchive::getAllLoaded().empty());
}

TEST(BundleArchive, ADamagedAssetFailsAloneAndPictureSizesAreBounded) {
  testsupport::TestEngine t;
  auto huge = kPng;
  // A PNG has 8 bytes of signature, 4 of chunk length and 4 of chunk type before the width, which
  // is big-endian: 00 01 00 00 is 65536. The height stays 2, hence the "65536x2" in the log.
  huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00;  // width 65536 in the header
  engine::BundleArchiveWriter w("d.ab");
  w.add("bad.png", BundleAssetKind::Texture, std::string("not a picture"));
  w.add("huge.png", BundleAssetKind::Texture, huge);
  // Valid JSON, but a list where a template is an object. The writer takes it as it is, and the
  // fault comes out when the asset is loaded.
  w.add("bad.template.json", BundleAssetKind::Template, std::string("[1,2]"));
  w.add("ok.txt", BundleAssetKind::Text, std::string("fine"));
  auto loaded = BundleArchive::loadFromMemory(w.build(), "d");
  // The archive itself opens: the contents of an asset are decoded only when it is asked for, so
  // three bad ones do not keep "ok.txt" from loading.
  ASSERT_TRUE(loaded.archive) << loaded.error;
  EXPECT_FALSE(loaded.archive->loadAsset("bad.png"));
  EXPECT_FALSE(loaded.archive->loadAsset("huge.png"));
  EXPECT_TRUE(t.logged("65536x2 pixels is beyond the limit"));
  EXPECT_FALSE(loaded.archive->loadAsset("bad.template.json"));
  EXPECT_TRUE(loaded.archive->loadAsset("ok.txt"));

  // Content that changed after the archive was written (a bad checksum) is refused when read.
  const auto path = t.root() / "crc.zip";
  // Stored without compression, so that "hello" stands in the file as plain bytes that can be
  // found and changed. The index does not contain that word, so the first match is the content.
  testsupport::ZipBuilder()
      .stored()
      .add("bundle-index.json",
           R"({"format":"bundle-archive","version":1,"name":"crc","assets":[{"name":"a","kind":"text","entry":"assets/0","size":5}]})")
      .add("assets/0", "hello")
      .write(path);
  auto bytes = readBytes(path);
  const std::string marker = "hello";
  auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  ASSERT_NE(at, bytes.end());
  *at = 'J';
  // "Jello" is as long as "hello", so the size in the index still agrees and only the zip's
  // checksum for the entry is wrong.
  writeBytes(path, bytes);
  for (bool fromFile : {false, true}) {
    auto damaged = fromFile ? BundleArchive::loadFromFile(path.string()) : BundleArchive::loadFromMemory(bytes, "crc");
    // Opening succeeds from both sources, because the index is intact and the entry's content is
    // not checked until loadAsset() reads it.
    ASSERT_TRUE(damaged.archive) << damaged.error;
    EXPECT_FALSE(damaged.archive->loadAsset("a"));
    // Frees the name "crc" for the next round, which loads the same bundle from the other source.
    damaged.archive->unload(false);
  }
}

TEST(BundleIndex, RoundTripsAndRefusesWhatItCannotCarry) {
  engine::BundleArchiveWriter w("b.ab");
  w.add("a/b.png", BundleAssetKind::Texture, std::string("x"));
  auto text = w.index().write();
  auto parsed = engine::BundleIndex::parse(text);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->bundleName, "b.ab");
  ASSERT_EQ(parsed->assets.size(), 1u);
  // The entry's name comes from the asset's position and extension, not from its path: the first
  // asset, "a/b.png", is stored as "assets/0.png".
  EXPECT_EQ(parsed->assets[0].entry, "assets/0.png");
  EXPECT_EQ(parsed->assets[0].kind, BundleAssetKind::Texture);

  // Names are unique across kinds, so "a/b.png" is refused as a text as well. The writer throws on
  // bad names, while parse() below returns an error.
  EXPECT_THROW(w.add("a/b.png", BundleAssetKind::Text, std::string("y")), engine::ArgumentError);
  EXPECT_THROW(w.add("line\nbreak", BundleAssetKind::Text, std::string("y")), engine::ArgumentError);
  // In turn: no text, a list where an object belongs, an empty bundle name, a "." step in an
  // entry's path, and an entry that points to the index itself.
  for (const char* bad : {"", "[]", R"({"format":"bundle-archive","version":1,"name":"","assets":[]})",
                          R"({"format":"bundle-archive","version":1,"name":"b","assets":[{"name":"a","kind":"text","entry":"x/./y","size":1}]})",
                          R"({"format":"bundle-archive","version":1,"name":"b","assets":[{"name":"a","kind":"text","entry":"bundle-index.json","size":1}]})"}) {
    SCOPED_TRACE(bad);
    auto refused = engine::BundleIndex::parse(bad);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.error().empty());
  }
}

}  // namespace

TEST(BundleArchive, ATextAssetKeepsTheBytesAsReadWithoutACopy) {
  testsupport::TestEngine t;
  // 8 MiB of one letter: deflated to a few KiB, so only the copies held in memory are large.
  const std::string big(8u << 20, 'a');
  engine::BundleArchiveWriter w("big.ab");
  w.add("text/big.txt", BundleAssetKind::Text, big);
  const auto file = t.root() / "big.ab";
  writeBytes(file, w.build());
  // The archive is far smaller than the 8388608 bytes of text, so the content was compressed and
  // has to be unpacked into a buffer on reading.
  EXPECT_LT(fs::file_size(file), 1u << 20);

  // The decoder sees the buffer the archive read; the asset must hold that one, not a copy.
  const engine::BundleAssetDecoder original = *engine::BundleAssetKinds::find(BundleAssetKind::Text);
  // Only compared as an address and never read through, so it does not matter who owns the buffer
  // by then.
  const std::uint8_t* read = nullptr;
  // The decoder put in place refers to two locals of this test, so it must not remain installed
  // after the test returns.
  engine::BundleAssetKinds::install(
      BundleAssetKind::Text,
      {original.typeName, [&](std::vector<std::uint8_t>&& bytes, const std::string& name) {
         // Noted before the bytes are moved on. Moving a vector hands over its buffer, so the
         // address stays the same as long as nobody copies.
         read = bytes.data();
         return original.decode(std::move(bytes), name);
       }});
  auto loaded = BundleArchive::loadFromFile(file.string());
  ASSERT_EQ(loaded.status, BundleArchive::LoadStatus::Loaded) << loaded.error;
  auto text = loaded.archive->loadAsset<engine::TextAsset>("text/big.txt");
  // Put back before the next ASSERT, which leaves the function when it fails.
  engine::BundleAssetKinds::install(BundleAssetKind::Text, original);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->bytes().size(), big.size());
  // Equal sizes would hold for a copy too. Only the same address proves that the asset kept the
  // buffer the archive read.
  EXPECT_EQ(text->bytes().data(), read);
}
