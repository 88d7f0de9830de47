/*
 * Checks how sounds, videos and skeletal events load, play and report, without real media files.
 * Each test makes its own TestEngine first, because resources, scene objects, the game clock and
 * the captured log are all reached through it. The loading tests write small files into that
 * engine, load them by name without the extension, then check the object or the null result
 * together with the log. The playback tests attach a component, start it and step whole frames,
 * sixty to the game second, so expected times follow from frame counts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/assets/Font.h"
#include "engine/assets/Resources.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/SkeletalAnimation.h"
#include "engine/media/SoundManager.h"
#include "engine/media/VideoClip.h"
#include "engine/media/VideoPlayer.h"
#include "support/TestEngine.h"

namespace {

// A PCM WAV header (with an extra chunk before "data") and `dataBytes` of silence.
std::string wav(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, std::uint32_t dataBytes) {
  // Low byte first, as RIFF requires; each char() keeps just the lowest eight bits of the shifted
  // value.
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // Bytes for one sample across all channels: 2 channels of 16 bits give 4, so 44100 Hz means
  // 176400 bytes a second.
  std::uint16_t align = channels * bits / 8;
  std::string fmt = u16(1) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits);
  // The LIST chunk has an odd size of 3, so a pad byte follows that its size does not count. A
  // reader that forgets the pad looks for "data" one byte early. The pad is built by count because
  // a "\0" literal would add nothing.
  std::string body = "WAVEfmt " + u32(16) + fmt + "LIST" + u32(3) + "abc" + std::string(1, '\0') + "data" +
                     u32(dataBytes) + std::string(dataBytes, '\0');
  return "RIFF" + u32(body.size()) + body;
}

TEST(AudioClipTest, LengthComesFromTheWavHeaderOrTheSidecar) {
  testsupport::TestEngine t;
  t.writeResource("sound/hit.wav", wav(44100, 2, 16, 44100 * 4 / 2));  // half a second of stereo
  t.writeResource("sound/step.audio.json", R"({"length": 0.25})");
  // The RIFF and WAVE tags are in place, but no complete chunk follows them.
  t.writeResource("sound/bad.wav", "RIFF....WAVEjunk");
  t.writeResource("sound/badside.audio.json", R"({"length": "long"})");

  auto hit = engine::Resources::load<engine::AudioClip>("sound/hit");
  ASSERT_TRUE(hit);
  EXPECT_DOUBLE_EQ(hit->length(), 0.5);
  EXPECT_EQ(hit->channels(), 2);
  EXPECT_EQ(hit->frequency(), 44100);
  EXPECT_DOUBLE_EQ(engine::Resources::load<engine::AudioClip>("sound/step")->length(), 0.25);
  EXPECT_EQ(engine::Resources::load<engine::AudioClip>("sound/none"), nullptr);
  // A sound that does not exist is an ordinary null result and leaves no trace in the log, unlike
  // the damaged ones below.
  EXPECT_FALSE(t.logged("sound/none"));

  EXPECT_EQ(engine::Resources::load<engine::AudioClip>("sound/bad"), nullptr);
  EXPECT_EQ(engine::Resources::load<engine::AudioClip>("sound/badside"), nullptr);
  // "sound/badside" also contains "sound/bad", so this one search covers both failures, one error
  // for each.
  EXPECT_EQ(t.countLogged("sound/bad", engine::LogType::Error), 2);

  // A header that promises more data than the file holds counts what is there.
  std::string cut = wav(8000, 1, 8, 8000);
  // The data chunk comes last, so this removes samples and leaves the header whole: 8000 bytes
  // promised at 8000 a second, 4000 left, half a second.
  cut.resize(cut.size() - 4000);
  std::vector<std::uint8_t> bytes(cut.begin(), cut.end());
  EXPECT_DOUBLE_EQ(engine::AudioClip::fromWav(bytes, "cut").value()->length(), 0.5);
}

TEST(AudioSourceTest, OneShotsOverlapAndAreCounted) {
  testsupport::TestEngine t;
  auto* source = t->createObject("sfx")->addComponent<engine::AudioSource>();
  auto clip = std::make_shared<engine::AudioClip>("boom", 1.0);
  source->playOneShot(clip);
  source->playOneShot(clip);
  // The null clip comes last, so the checks below show that it changes neither the count nor the
  // last name.
  source->playOneShot(nullptr);
  EXPECT_EQ(source->oneShotCount(), 2);
  EXPECT_EQ(source->lastOneShotName(), "boom");

  source->setClip(std::make_shared<engine::AudioClip>("music", 0.5));
  source->play();
  EXPECT_TRUE(source->isPlaying());
  // 40 frames are about 0.67 s, enough to outlast the 0.5 s clip.
  t.frames(40);
  EXPECT_FALSE(source->isPlaying());
}

TEST(VideoPlayerTest, LoopPointFiresAtTheEndOfEveryPassOnTheGameClock) {
  testsupport::TestEngine t;
  t.writeResource("Video/Intro.video.json", R"({"length": 0.5, "width": 1136, "height": 640})");
  auto clip = engine::Resources::load<engine::VideoClip>("Video/Intro");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->width(), 1136);

  auto* player = t->createObject("video")->addComponent<engine::VideoPlayer>();
  player->setClip(clip);
  player->setLooping(true);
  std::vector<double> fired;
  player->addLoopPointReached([&](engine::VideoPlayer&) { fired.push_back(t->time().time); });
  player->play();
  t.frames(75);  // 1.25 s
  ASSERT_EQ(fired.size(), 2u);
  // The end of a pass is noticed on a frame, so the time may be off by a frame and a half, 0.025
  // s.
  EXPECT_NEAR(fired[0], 0.5, 1.5 / 60);
  EXPECT_NEAR(fired[1], 1.0, 1.5 / 60);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_NEAR(player->time(), 0.25, 1.5 / 60);

  // Twice the speed, twice the passes; without looping one pass, then it stops at 0.
  player->setPlaybackSpeed(2);
  // From 0.25 s into the clip, one second at double speed adds 2 s: 2.25 / 0.5 is four more ends,
  // 2 + 4 = 6, and the position is mid-pass again. Stopping mid-pass keeps rounding from changing
  // the count.
  t.frames(60);
  EXPECT_EQ(fired.size(), 6u);
  player->setLooping(false);
  t.frames(60);
  EXPECT_EQ(fired.size(), 7u);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->time(), 0);
}

TEST(VideoPlayerTest, HandlersCanBeRemovedAndMissingOrBadClipsPlayNothing) {
  testsupport::TestEngine t;
  // Well-formed JSON with an impossible length, so it is the value that gets refused.
  t.writeResource("Video/Bad.video.json", R"({"length": -1})");
  EXPECT_EQ(engine::Resources::load<engine::VideoClip>("Video/None"), nullptr);
  EXPECT_EQ(engine::Resources::load<engine::VideoClip>("Video/Bad"), nullptr);
  EXPECT_EQ(t.countLogged("Video/Bad.video.json is not valid", engine::LogType::Error), 1);

  auto* player = t->createObject("video")->addComponent<engine::VideoPlayer>();
  // No clip has been set yet; play() must leave the player stopped.
  player->play();
  EXPECT_FALSE(player->isPlaying());

  player->setClip(std::make_shared<engine::VideoClip>("c", 0.1, 1, 1));
  player->setLooping(true);
  int calls = 0;
  // Declared ahead of the call so the lambda can capture it by reference; it holds the real id
  // before play() can cause a first call.
  engine::VideoPlayer::HandlerId id = 0;
  id = player->addLoopPointReached([&](engine::VideoPlayer& p) {
    ++calls;
    p.removeLoopPointReached(id);  // a handler that reports the first pass only
  });
  player->play();
  t.frames(30);
  EXPECT_EQ(calls, 1);
  // 30 frames are 0.5 s, about five passes of 0.1 s; asking for four leaves room for rounding at
  // the last one. The count goes on rising after the handler is gone.
  EXPECT_GE(player->loopPointCount(), 4);
}

TEST(SoundManagerTest, InitialisesOncePerEngineWithOneLogLine) {
  testsupport::TestEngine t;
  EXPECT_TRUE(engine::SoundManager::initialize());
  // False here means the work was already done, not that it failed.
  EXPECT_FALSE(engine::SoundManager::initialize());
  EXPECT_TRUE(engine::SoundManager::isInitialized());
  EXPECT_EQ(t.countLogged("sound manager initialised", engine::LogType::Info), 1);
}

TEST(SkeletalAnimationTest, EventsReachSubscribersWithTheirDefinitionNameUntilUnsubscribed) {
  testsupport::TestEngine t;
  auto* anim = t->createObject("hero")->addComponent<engine::SkeletalAnimation>();
  anim->setAnimation(1, "attack", false);
  std::vector<std::string> seen;
  auto id = anim->addEventHandler([&](const engine::AnimationTrackEntry& entry, const engine::AnimationEvent& e) {
    seen.push_back(entry.animationName + ":" + e.definition.name);
  });
  anim->fire("swing", 1);
  // No track is given and "attack" runs on track 1, so the entry that arrives has an empty
  // animation name, hence ":land" below.
  anim->fire("land");
  anim->removeEventHandler(id);
  anim->fire("ignored");
  EXPECT_EQ(seen, (std::vector<std::string>{"attack:swing", ":land"}));
  EXPECT_EQ(anim->handlerCount(), 0);
}

}  // namespace

TEST(SidecarJsonTest, TooDeepOrBrokenDescriptionsAreRefusedNamingWhatAndWhy) {
  testsupport::TestEngine t;
  // Valid JSON with a usable length, so the nesting is the sole reason to refuse it: 100 arrays
  // inside the object, well past 64.
  const std::string deep = "{\"length\": 1, \"x\": " + std::string(100, '[') + std::string(100, ']') + "}";
  t.writeResource("deep/font.font.json", deep);
  t.writeResource("deep/sound.audio.json", deep);
  t.writeResource("deep/clip.video.json", deep);
  t.writeResource("broken/font.font.json", R"({"family": )");
  t.writeResource("broken/sound.audio.json", R"({"length": )");
  t.writeResource("broken/clip.video.json", R"({"length": )");
  // Templates get their text from this reader instead of the files written above, so it hands out
  // the same two kinds of bad text by folder.
  t->templates().setReader([&](const std::string& file) -> std::optional<std::string> {
    return file.starts_with("deep") ? deep : std::string(R"({"name": )");
  });
  for (const std::string folder : {"deep", "broken"}) {
    // The second text stops before the byte number, which differs between the descriptions.
    const std::string why = folder == "deep" ? "nested deeper than 64 levels" : "not valid JSON (syntax error at byte";
    // Without this, errors from the "deep" round would still be in the log during the "broken"
    // one.
    t.clearLog();
    EXPECT_EQ(engine::Font::loadResource(folder + "/font"), nullptr);
    EXPECT_EQ(engine::AudioClip::loadResource(folder + "/sound"), nullptr);
    EXPECT_EQ(engine::VideoClip::loadResource(folder + "/clip"), nullptr);
    EXPECT_FALSE(t->templates().load(folder));
    for (const std::string& what : {folder + "/font.font.json", folder + "/sound.audio.json",
                                    folder + "/clip.video.json", "template '" + folder + "'"}) {
      // One error line must hold both the name and the reason; finding them on separate lines does
      // not count.
      bool named = false;
      for (auto& line : t.logLines())
        named |= line.type == engine::LogType::Error && line.message.find(what) != std::string::npos &&
                 line.message.find(why) != std::string::npos;
      EXPECT_TRUE(named) << what << ": " << why;
    }
  }
}
