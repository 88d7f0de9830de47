// Audio and video assets of bundle archives decode with the media readers once installed.

#include <gtest/gtest.h>

#include "engine/assets/BundleArchive.h"
#include "engine/assets/BundleArchiveWriter.h"
#include "engine/media/AudioClip.h"
#include "engine/media/MediaBundleKinds.h"
#include "engine/media/VideoClip.h"
#include "support/TestEngine.h"

namespace {

// One second of 8 kHz mono 8-bit sound.
std::vector<std::uint8_t> wav() {
  // WAV numbers are stored low byte first: 8000 is 0x1F40 and is appended as 40 1F 00 00.
  auto le32 = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F'};
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the data
  // chunk's header make 36, plus the samples.
  le32(b, 36 + 8000);
  for (char c : std::string("WAVEfmt ")) b.push_back(std::uint8_t(c));
  le32(b, 16);
  b.insert(b.end(), {1, 0, 1, 0});  // PCM, one channel
  le32(b, 8000);                    // sample rate
  le32(b, 8000);                    // byte rate
  b.insert(b.end(), {1, 0, 8, 0});  // block align, bits
  for (char c : std::string("data")) b.push_back(std::uint8_t(c));
  le32(b, 8000);
  // 128 is the middle of unsigned 8-bit samples, so this is silence. 8000 bytes at 8000 bytes per
  // second give the length of 1.0 checked below.
  b.resize(b.size() + 8000, 128);
  return b;
}

TEST(MediaBundleKinds, AudioFromWavOrSidecarAndVideoFromSidecar) {
  testsupport::TestEngine t;
  // Comes before any asset is loaded, because the archive decodes audio and video through the
  // readers installed here.
  engine::installMediaBundleKinds();
  engine::BundleArchiveWriter w("media.ab");
  w.add("sfx/click.wav", engine::BundleAssetKind::Audio, wav());
  w.add("music/theme.audio.json", engine::BundleAssetKind::Audio, std::string(R"({"length": 93.5})"));
  w.add("video/intro.video.json", engine::BundleAssetKind::Video, std::string(R"({"length": 4, "width": 1280, "height": 720})"));
  w.add("video/bad.video.json", engine::BundleAssetKind::Video, std::string(R"({"width": 10})"));
  auto loaded = engine::BundleArchive::loadFromMemory(w.build(), "media");
  ASSERT_TRUE(loaded.archive) << loaded.error;
  auto& ab = *loaded.archive;

  auto click = ab.loadAsset<engine::AudioClip>("sfx/click.wav");
  ASSERT_TRUE(click);
  EXPECT_DOUBLE_EQ(click->length(), 1.0);
  EXPECT_EQ(click->frequency(), 8000);
  EXPECT_DOUBLE_EQ(ab.loadAsset<engine::AudioClip>("music/theme.audio.json")->length(), 93.5);
  // The name drops the folder and the whole ".audio.json" ending, not just the last extension.
  EXPECT_EQ(ab.loadAsset("music/theme.audio.json")->name(), "theme");
  auto intro = ab.loadAsset<engine::VideoClip>("video/intro.video.json");
  ASSERT_TRUE(intro);
  EXPECT_EQ(intro->width(), 1280);
  // The description has no length. The archive itself still loads; only this asset comes back
  // empty, with a log line.
  EXPECT_FALSE(ab.loadAsset("video/bad.video.json"));
  EXPECT_TRUE(t.logged("is damaged"));
}

}  // namespace
