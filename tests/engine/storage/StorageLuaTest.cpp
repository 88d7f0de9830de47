// Files, folders, paths and the settings store as scripts use them: everything inside the
// data directory works, the package reads, and any path outside is refused before it is used.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "engine/storage/SettingsStore.h"
#include "support/EngineLuaTest.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;


using StorageLuaTest = testsupport::EngineLuaTest;

// The fixture gives the script a real data directory and package directory, and the test plants a
// file outside both. The script tries allowed and refused paths, and the C++ checks after it look
// at the disk directly, so a refusal that reported an error but still did the work would show.
TEST_F(StorageLuaTest, FilesFoldersAndPathsStayInsideTheDataDirectoryAndThePackage) {
  testsupport::writeFile(t.streaming() / "packaged.txt", "from the package");
  testsupport::TempDir outside("outside");
  testsupport::writeFile(outside / "secret.txt", "not for scripts");
  // The script has not run yet, so the data directory may not exist, and the link on the next line
  // needs its folder.
  fs::create_directories(t.persistent());
  // The link's own path lies inside the data directory while its target does not. Reading link.txt
  // must fail, which a check of the path text alone would miss.
  fs::create_symlink(outside / "secret.txt", t.persistent() / "link.txt");
  // The temporary path differs from run to run, so the script gets it as the global "outside".
  env.setGlobal("outside", (outside / "secret.txt").string());
  // The steps build on each other, so their order matters. Appending '!' to 'hello' gives the size
  // 6. After c.txt has moved away, '*.txt' in notes matches a.txt alone, as b.bin has another
  // extension. The recursive listing then counts 4: notes/a.txt, notes/b.bin, moved/c.txt and
  // link.txt. Relative paths start at the data directory, so 'q/../r' becomes data .. '/r'.
  // Deleting notes must come after these checks, and the later File.Delete of a file in it shows
  // that a missing file is no error.
  run(R"lua(
    local data = Application.persistentDataPath
    File.WriteAllText('notes/a.txt', 'hello')
    same(File.Exists(data .. '/notes/a.txt'), true, 'a relative path is inside the data directory')
    File.AppendAllText('notes/a.txt', '!')
    same(File.ReadAllText(data .. '/notes/a.txt'), 'hello!', 'read back')
    File.WriteAllBytes('notes/b.bin', '\0\1\2')
    same(#File.ReadAllBytes('notes/b.bin'), 3, 'bytes')
    File.Copy('notes/a.txt', 'notes/c.txt', false)
    fails(function() File.Copy('notes/a.txt', 'notes/c.txt', false) end, 'exists already', 'copy over a file')
    File.Move('notes/c.txt', 'moved/c.txt')
    same(File.Exists('notes/c.txt'), false, 'moved away')
    local files = Directory.GetFiles('notes', '*.txt')
    same(#files, 1, 'one text file') same(Path.GetFileName(files[1]), 'a.txt', 'its name')
    same(#Directory.GetFiles(data, nil, true), 4, 'every file below, the link among them')
    local attributes = File.GetAttributes('notes/a.txt')
    same(attributes.size, 6, 'size') same(attributes.isDirectory, false, 'a file')
    same(File.GetAttributes('notes').isDirectory, true, 'a folder')
    fails(function() Directory.Delete('notes', false) end, 'notes', 'a folder that is not empty')
    Directory.Delete('notes', true)
    same(Directory.Exists('notes'), false, 'removed with everything in it')
    File.Delete('notes/a.txt')  -- missing: no error

    same(File.ReadAllText(Application.streamingAssetsPath .. '/packaged.txt'), 'from the package', 'the package reads')
    fails(function() File.WriteAllText(Application.streamingAssetsPath .. '/x.txt', 'x') end,
          'File.WriteAllText: the path "' .. Application.streamingAssetsPath .. '/x.txt" is outside the data directory',
          'the package is not written')
    fails(function() File.ReadAllText(outside) end, 'is outside the data directory and the package', 'an outside file')
    fails(function() File.ReadAllText('../../../../../../etc/passwd') end, 'outside', 'climbing out')
    fails(function() File.ReadAllText('link.txt') end, 'outside', 'a link that leads out')
    fails(function() Directory.GetFiles('/', nil, false) end, 'outside', 'listing the root')
    fails(function() Directory.Delete(data, true) end, 'never removed', 'the data directory itself')
    fails(function() File.ReadAllText('') end, 'the path is empty', 'an empty path')

    same(Path.Combine('a', 'b.txt'), 'a/b.txt', 'combine')
    same(Path.Combine('a', '/abs'), '/abs', 'an absolute second part')
    same(Path.GetExtension('x/y.tar.gz'), '.gz', 'extension')
    same(Path.GetFileNameWithoutExtension('x/y.png'), 'y', 'name without extension')
    same(Path.ChangeExtension('x/y.png', 'jpg'), 'x/y.jpg', 'change extension')
    same(Path.GetDirectoryName('x/y.png'), 'x', 'folder')
    same(Path.GetFullPath('q/../r'), data .. '/r', 'full path')
  )lua");
  // Neither the refused reads nor the link changed the outside file.
  EXPECT_EQ(testsupport::readFile(outside / "secret.txt"), "not for scripts");
  EXPECT_FALSE(fs::exists(t.streaming() / "x.txt"));
  // c.txt was copied after the append, so it holds "hello!". It sits outside notes, so it also
  // survives the recursive delete of that folder.
  EXPECT_EQ(testsupport::readFile(t.persistent() / "moved" / "c.txt"), "hello!");
}

// The script and t.settings() reach the same store, so each value is written from Lua and read
// again from C++. The accented string checks that text beyond ASCII passes through both ways
// unchanged.
TEST_F(StorageLuaTest, TheSettingsStoreKeepsIntegersAndStringsByKey) {
  run(R"lua(
    same(SettingsStore.GetInt('missing'), 0, 'default integer')
    same(SettingsStore.GetInt('missing', 7), 7, 'given default')
    SettingsStore.SetInt('level', 12)
    SettingsStore.SetString('name', 'héro')
    same(SettingsStore.GetInt('level'), 12, 'integer')
    same(SettingsStore.GetString('name'), 'héro', 'string')
    same(SettingsStore.HasKey('name'), true, 'has key')
    SettingsStore.SetString('gone', 'x')
    SettingsStore.DeleteKey('gone')
    same(SettingsStore.HasKey('gone'), false, 'deleted key')
    same(SettingsStore.GetString('gone', 'fallback'), 'fallback', 'deleted key reads the default')
  )lua");
  EXPECT_EQ(t.settings().getInt("level"), 12);
  EXPECT_EQ(t.settings().getString("name"), "héro");
  // Runs as a second script because the C++ reads above need the values still in place.
  run("SettingsStore.DeleteAll()");
  EXPECT_FALSE(t.settings().hasKey("level"));
}

}  // namespace
