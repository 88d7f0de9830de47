// Camera fit, video playback and copying, the log file, event sounds and the small helpers.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/assets/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/media/SkeletalAnimation.h"
#include "engine/ui/Loader.h"
#include "engine/ui/Root.h"
#include "engine/media/VideoPlayer.h"
#include "shell/presentation/BatteMap.h"
#include "shell/presentation/CoroutineRunner.h"
#include "shell/presentation/GameCamera.h"
#include "shell/presentation/LogWriter.h"
#include "shell/presentation/QueltEngineObjectExtention.h"
#include "shell/presentation/SpineAutoAudio.h"
#include "shell/presentation/TimerExtensions.h"
#include "shell/presentation/VideoLoader.h"
#include "shell/presentation/VideoManager.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TestEngine;
using testsupport::writeFile;

TEST(GameCamera, WidensTheCameraOnlyWhenTheDesignWidthWouldNotFit) {
  struct Case {
    int width, height;
    float orthographicSize, screenWidth, screenHeight;
  };
  // An orthographic size is half the visible height. At 1440x1080 the size 3.2 shows 6.4 x 4/3 =
  // 8.53 across, less than 11.36, so it grows to 11.36 / (4/3) / 2 = 4.26. At 2160x1080 it shows
  // 6.4 x 2 = 12.8, which is enough, and stays.
  for (const Case& c : {Case{1440, 1080, 4.26f, 11.36f, 8.52f}, Case{2160, 1080, 3.2f, 12.8f, 6.4f}}) {
    TestEngine t;
    // The screen size has to be set before the frame in which the camera is fitted.
    t->app().setScreenSize(c.width, c.height);
    auto* object = t->createObject("Main Camera");
    object->transform().localPosition = {1, 2, -10};
    auto* camera = object->addComponent<engine::Camera>();
    camera->setOrthographicSize(3.2f);
    auto* fit = object->addComponent<shell::GameCamera>();
    // Adding the component computes nothing yet; the size stays zero until a frame has run.
    EXPECT_EQ(fit->GetScreenSize(), engine::Vec2{});
    t.frames(1);
    EXPECT_NEAR(camera->orthographicSize(), c.orthographicSize, 1e-4) << c.width << "x" << c.height;
    EXPECT_NEAR(fit->GetScreenSize().x, c.screenWidth, 1e-3);
    EXPECT_NEAR(fit->GetScreenSize().y, c.screenHeight, 1e-3);
    // Compared exactly, since these fields repeat the same numbers and are not worked out a second
    // time.
    EXPECT_EQ(fit->width, fit->screenSize.x);
    EXPECT_EQ(fit->height, fit->screenSize.y);
  }
}

// Supplies a clip as a small description file, so playback is tested from its length and size
// without real video data.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(t.package() / "resources" / "Video");
    writeFile(t.package() / "resources" / "Video" / "Patch.video.json", R"({"length": 2, "width": 1136, "height": 640})");
  }
  TestEngine t;
};

TEST_F(VideoTest, PlaysTheClipWithoutItsExtensionIntoTheLoaderAndReportsTheFirstPassOnly) {
  auto loader = std::make_shared<engine::ui::Loader>("bg_loader");
  // Hidden first, so that the visibility check below shows PlayVideo made it visible.
  loader->setVisible(false);
  auto* manager = shell::VideoManager::Instance();
  int completions = 0;
  manager->PlayVideo("Patch.mp4", loader.get(), [&] { ++completions; }, true, 50);
  engine::VideoPlayer* player = manager->_videoPlayer.get();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->clip(), nullptr);
  // The name "Patch.mp4" found the Patch clip, with the length of 2 given in its description.
  EXPECT_EQ(player->clip()->length(), 2.0);
  EXPECT_TRUE(player->isLooping());
  EXPECT_TRUE(player->isPlaying());
  // The volume is passed as a percentage: 50 becomes 0.5.
  EXPECT_FLOAT_EQ(manager->_videoAudioSource->volume(), 0.5f);
  // The full name is kept, extension included; ClearVideo compares with it below.
  EXPECT_EQ(manager->_videoName, "Patch.mp4");
  EXPECT_TRUE(loader->visible());
  auto& root = engine::ui::Root::instance();
  EXPECT_EQ(loader->width(), root.width());
  ASSERT_NE(player->targetTexture(), nullptr);
  // The video is drawn into a texture as wide as the UI root, which the loader then shows.
  EXPECT_EQ(player->targetTexture()->width(), static_cast<int>(root.width()));
  EXPECT_EQ(player->targetTexture()->depth(), 1);
  ASSERT_NE(loader->texture(), nullptr);

  t.frames(60 * 5);  // two and a half passes
  // The passes of a 2-second clip end at 2 and 4 seconds, so five seconds see at least two of
  // them. The callback belongs to the first alone.
  EXPECT_GE(player->loopPointCount(), 2);
  EXPECT_EQ(completions, 1);

  // A name that is not the playing one leaves the clip in place, so a late request to clear an
  // older video does no harm to the current one.
  manager->ClearVideo("Other");
  EXPECT_NE(player->clip(), nullptr);
  manager->ClearVideo("Patch.mp4");
  EXPECT_EQ(player->clip(), nullptr);

  manager->PlayVideo("Missing", nullptr, nullptr, false, 100);  // no clip, no loader: nothing shown, nothing thrown
  EXPECT_EQ(player->clip(), nullptr);
}

TEST_F(VideoTest, LoaderCopiesOnceThenAnswersAtOnceAndRefusesPathsOutsideItsFolders) {
  // The source lies in the streaming folder; the copy is expected under the same relative path in
  // the persistent folder.
  writeFile(t.streaming() / "Video" / "intro.mp4", "video bytes");
  auto* loader = t->createObject("VideoLoader")->addComponent<shell::VideoLoader>();
  std::vector<std::pair<bool, std::string>> answers;
  auto record = [&](bool ok, const std::string& path) { answers.emplace_back(ok, path); };

  loader->LoadVideo("Video/intro.mp4", record);
  // The first answer waits for the file copy, so the engine has to keep running until it comes.
  ASSERT_TRUE(t.runUntilWall([&] { return answers.size() == 1; }));
  const std::string target = (t.persistent() / "Video" / "intro.mp4").string();
  EXPECT_EQ(answers[0], std::make_pair(true, target));
  EXPECT_EQ(readFile(target), "video bytes");

  loader->LoadVideo("Video/intro.mp4", record);  // answered inside the call
  // No frame has run since the call, so this answer can only have come from inside it.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], std::make_pair(true, target));

  loader->LoadVideo("Video/missing.mp4", record);
  ASSERT_TRUE(t.runUntilWall([&] { return answers.size() == 3; }));
  EXPECT_FALSE(answers[2].first);
  // A failed copy must leave nothing behind, because a file at the target could be taken for a
  // finished copy next time.
  EXPECT_FALSE(fs::exists(t.persistent() / "Video" / "missing.mp4"));
  // The failure line stands alone; the path and the reason come on the next line.
  auto lines = t.logLines();
  auto failed = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.message == "copy video file failed !"; });
  // Checked before the next entry is read, since the failure line could be missing or be the last
  // one.
  ASSERT_TRUE(failed != lines.end() && failed + 1 != lines.end());
  const std::string where = "[VideoLoader] " + engine::app().streamingAssetsPath() + "/Video/missing.mp4: ";
  EXPECT_EQ((failed + 1)->type, engine::LogType::Error);
  // The message has to go on past the path, so a reason is required, but its wording is left open.
  EXPECT_TRUE((failed + 1)->message.starts_with(where) && (failed + 1)->message.size() > where.size())
      << (failed + 1)->message;

  loader->LoadVideo("../outside.mp4", record);
  // The path climbs out of the folder and is refused inside the call, before any copying starts.
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_FALSE(answers[3].first);
}

TEST(BatteMap, PlaysALoopBehindTheCameraAndDisposeRemovesIt) {
  TestEngine t;
  auto* cameraObject = t->createObject("Main Camera");
  auto* camera = cameraObject->addComponent<engine::Camera>();
  cameraObject->addComponent<shell::GameCamera>();
  auto* map = t->createObject("Map")->addComponent<shell::BatteMap>();
  map->Dispose();  // nothing to stop yet
  map->Paly("file:///videos/map.mp4");
  auto* player = map->videoPlayer.get();
  ASSERT_NE(player, nullptr);
  // The player is added to the camera's object and not to the map's own, so Dispose has to remove
  // it from there.
  EXPECT_EQ(player->sceneObject(), cameraObject);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(player->isLooping());
  // Playback was started by Paly itself, not by the component waking up.
  EXPECT_FALSE(player->playOnAwake());
  EXPECT_EQ(player->renderMode(), engine::VideoPlayer::RenderMode::CameraFarPlane);
  EXPECT_EQ(player->targetCamera(), camera);
  EXPECT_EQ(player->url(), "file:///videos/map.mp4");
  map->Dispose();
  // Stopping takes effect at once, while the component itself goes away with the next frame. The
  // plain pointer must not be used after that frame.
  EXPECT_FALSE(player->isPlaying());
  t.frames(1);
  // The map's handle turns empty by itself once the component is destroyed.
  EXPECT_FALSE(map->videoPlayer);
  EXPECT_EQ(cameraObject->getComponent<engine::VideoPlayer>(), nullptr);
}

TEST(LogWriter, CopiesEachMessageAsALineAndStartsEmptyEachTime) {
  TestEngine t;
  auto* writer = t->createObject("LogWriter")->addComponent<shell::LogWriter>();
  const fs::path file = t.persistent() / "gameLog.log";
  // Old content, so that the comparison below fails if LogStart appends instead of emptying the
  // file.
  writeFile(file, "from an earlier run\n");
  ASSERT_TRUE(writer->LogStart());
  engine::logInfo("first");
  engine::logError("second\nwith two lines");
  // The writer gets a frame before the file is read.
  t.frames(1);
  // Each message gets one line break at its end; a break inside a message is kept as it is.
  EXPECT_EQ(readFile(file), "first\nsecond\nwith two lines\n");
  ASSERT_TRUE(writer->LogStart());
  engine::logInfo("third");
  t.frames(1);
  // A second start empties the file again and must not listen twice, or "third" would stand here
  // two times.
  EXPECT_EQ(readFile(file), "third\n");
  engine::destroy(writer->sceneObject());
  t.frames(1);
  engine::logInfo("after");
  t.frames(1);
  // Destroying the object ends the listening, so later messages no longer reach the file.
  EXPECT_EQ(readFile(file), "third\n");
}

TEST(SpineAutoAudio, PlaysEventSoundsOnceAndWarnsForEachMissingOne) {
  TestEngine t;
  fs::create_directories(t.package() / "resources" / "sound");
  // The event name is also the file name: "hit" is looked up as sound/hit.
  writeFile(t.package() / "resources" / "sound" / "hit.audio.json", R"({"length": 0.5})");
  auto* object = t->createObject("Hero");
  auto* anim = object->addComponent<engine::SkeletalAnimation>();
  auto* source = object->addComponent<engine::AudioSource>();
  auto* audio = object->addComponent<shell::SpineAutoAudio>();

  anim->fire("hit");
  anim->fire("hit");
  EXPECT_EQ(source->oneShotCount(), 2);
  // Two events, two sounds, but the clip was loaded once and then taken from the cache.
  EXPECT_EQ(audio->audioCache.size(), 1u);
  anim->fire("");
  anim->fire("miss");
  anim->fire("miss");
  // A missing sound warns every time it is asked for, not just the first time.
  EXPECT_EQ(t.countLogged("未找到音效：Resources/sound/miss，请检查文件名/路径！", engine::LogType::Warning), 2);
  // Neither the empty event name nor the missing sound played anything.
  EXPECT_EQ(source->oneShotCount(), 2);

  // Only this component is destroyed. The animation lives on and must not keep a handler that
  // points to it.
  engine::destroy(audio);
  t.frames(1);
  EXPECT_EQ(anim->handlerCount(), 0);
}

TEST(SmallServices, NullTestTimerOwnershipAndRoutineRunner) {
  TestEngine t;
  auto* object = t->createObject("Owner");
  auto* runner = object->addComponent<shell::CoroutineRunner>();
  EXPECT_FALSE(shell::QueltEngineObjectExtention::IsNull(object));
  EXPECT_TRUE(shell::QueltEngineObjectExtention::IsNull(nullptr));

  int fired = 0;
  // The timer repeats and belongs to the runner: destroying the runner's object has to end it.
  auto timer = shell::TimerExtensions::AttachTimer(runner, 0.1, [&] { ++fired; }, {}, true, false);
  t.frames(15);
  // With an interval of 0.1, about 6 frames, 15 frames have room for two firings.
  EXPECT_GE(fired, 2);
  engine::Handle<engine::SceneObject> handle(object);
  engine::destroy(object);
  t.frames(1);
  // Taken after the destroying frame, so a firing within that frame does not count against the
  // check.
  const int before = fired;
  t.frames(30);
  EXPECT_EQ(fired, before);
  // The test still holds the timer, so it can ask: losing the owner finishes it.
  EXPECT_TRUE(timer->isDone());
  EXPECT_TRUE(shell::QueltEngineObjectExtention::IsNull(handle));
  // A destroyed object counts as null both through its handle and through the plain pointer behind
  // it.
  EXPECT_TRUE(shell::QueltEngineObjectExtention::IsNull(handle.lockEvenIfDestroyed().get()));
}
