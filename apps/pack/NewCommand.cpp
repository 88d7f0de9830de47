// shell-pack new DIR: a content folder that packages and runs as it is (docs/content.md): the
// description, a complete version record, build settings with a random script password and two
// fresh key pairs (the servers' halves beside them in keys/), an entry script and the boot
// screen's resources. It ends with the commands that package, serve and run it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "PackCommands.h"
#include "PackFiles.h"
#include "StarterFiles.h"
#include "shell/core/BuildSettings.h"
#include "shell/crypto/RSAHelper.h"

namespace fs = std::filesystem;
using OrderedJson = nlohmann::ordered_json;

namespace pack {

namespace {

// The servers a new content points at: those of `shell-devserver --port 8701 --game-port 8702`.
constexpr const char* kCheckServer = "http://127.0.0.1:8701";
constexpr const char* kGameHost = "127.0.0.1";
// Text rather than a number, because the version record stores the port as a string. The devserver
// command printed at the end spells out 8701 and 8702 itself, so a change here or in kCheckServer
// has to be made there too.
constexpr const char* kGamePort = "8702";

// `count` characters drawn evenly from `alphabet` with OpenSSL's generator.
std::string randomText(std::size_t count, std::string_view alphabet) {
  std::string out;
  // A plain modulo would favour the first characters whenever the size does not divide 256. With
  // the 90 characters of kPasswordAlphabet, 256 % 90 is 76 and the limit 180: bytes 180 to 255 are
  // drawn again, and each character keeps exactly two byte values. With 16 characters the limit is
  // 256 and no byte is rejected. The alphabet must hold 1 to 256 characters: an empty one divides
  // by zero, a longer one gives limit 0 and an endless loop.
  const unsigned limit = 256 - 256 % alphabet.size();  // rejection keeps every character equally likely
  while (out.size() < count) {
    unsigned char byte = 0;
    if (RAND_bytes(&byte, 1) != 1) throw PackError("the system's random generator failed");
    if (byte < limit) out += alphabet[byte % alphabet.size()];
  }
  return out;
}

// Printable ASCII without space, quotes, backslash and backquote, so that the password can be
// pasted into JSON and a shell as it is.
constexpr std::string_view kPasswordAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&()*+,-./:;<=>?@[]^_{|}~";

// A tag for the entry script's lines: the folder's name when it is a plain word.
std::string gameTag(const fs::path& dir) {
  // The tag lands inside Lua string literals, so only ASCII-style word characters, '-' and '_'
  // pass, which keeps out quotes and backslashes. "my-game" stays as it is; "my game", a name over
  // 32 bytes or an empty name (the root folder) gives "game".
  const std::string name = dir.filename().string();
  if (name.empty() || name.size() > 32) return "game";
  for (unsigned char ch : name)
    if (!std::isalnum(ch) && ch != '-' && ch != '_') return "game";
  return name;
}

// The entry script, "TAG" standing for the game's tag.
std::string entryScript() {
  // The caller replaces each "TAG" in this text, comments and code alike, so no Lua name added
  // here may contain those three capitals. A closing parenthesis directly followed by a double
  // quote would end the raw literal early.
  return R"(-- The entry script: the Lua host runs the module "Main" first, with the boot data in its
-- environment (version, platformId, language, host, port, laterUpdateList, designWidth,
-- designHeight, self: the host itself ...; docs/lua-host.md), then calls those of the functions
-- below that it defines. Every class the scripts may call is in docs/lua-api; other modules of
-- scripts/ are found by require ("game.Hud" is scripts/game/Hud.lua).

function awake()
  print("[TAG] awake: version " .. version .. ", platform " .. platformId .. ", language " .. language)
end

function start()
  print("[TAG] start")
end

-- The first screen: a window with the game's name and version, drawn by the UI toolkit.
local function showTitle()
  local width, height = 640, 180
  local node = {}
  local window = GameWindow.New(node)
  local function text(pane, name, y, size, value)
    local field = UITextField.New(name)
    field:SetPosition(0, y)
    field:SetSize(width, size + 12)
    field.fontSize = size
    field.color = Color.New(0.92, 0.94, 1, 1)
    field.align = UITextAlign.Center
    field.text = value
    pane:AddChild(field)
  end
  function node.onInitOfWindow()
    window:SetSize(width, height)
    local pane = UIContainer.New("pane")
    pane:SetSize(width, height)
    pane.background = Color.New(0.07, 0.09, 0.16, 0.9)
    window.contentPane = pane
    text(pane, "title", 40, 36, "TAG " .. version)
    text(pane, "hint", 110, 20, "scripts/Main.lua draws this window")
  end
  -- Where the window shows (a tween here would slide it in).
  function node.doShowAnimationOfWindow()
    window:SetPosition((designWidth - width) / 2, (designHeight - height) / 2)
  end
  window:Show()
end

-- The game's first screen is ready: the boot screen goes.
function onInto()
  self:DoLoginOver()
  showTitle()
  print("[TAG] onInto: the boot screen is gone, the game runs")
end

-- Once a frame.
function update()
end

-- The back key (Escape), once a frame while it is held.
function onEscapeClick()
end
)";
}

std::string versionRecord() {
  // An ordered object writes its keys in the order they are set here. "language" and "Language"
  // are two separate keys, the first a string and the second a number.
  OrderedJson r;
  r["channel"] = "desktop";
  r["platformId"] = "10000";
  r["version"] = "1.0.0";
  r["versionUrl"] = std::string(kCheckServer) + "/version";
  r["hotfixUrl"] = std::string(kCheckServer) + "/hotfix";
  r["sdkSystem"] = 0;
  r["host"] = kGameHost;
  r["port"] = kGamePort;
  r["noticeUrl"] = std::string(kCheckServer) + "/notice";
  r["isRelease"] = false;
  r["language"] = "3";
  r["Language"] = 3;
  return r.dump(2) + "\n";
}

std::string contentDescription() {
  OrderedJson c;
  c["_comment"] =
      "Made by shell-pack new. shell-pack package DIR OUT builds its package; add \"bundles\", \"files\", "
      "\"deferred\" and \"hotfix\" as the game grows (docs/content.md).";
  // These four names are relative to content.json and must match the files and folders
  // addNewCommand writes into the staging folder.
  c["version"] = "version.json";
  c["settings"] = "build-settings.json";
  c["scripts"] = "scripts";
  c["resources"] = "resources";
  // nlohmann reads a braced list as an object only while each element is a pair starting with a
  // string; one element of another form would turn the whole value into an array.
  c["versionAnswer"] = {{"MinHotFixVersion", "1.0.0"}, {"HasFullPackageUpdate", false}};
  return c.dump(2) + "\n";
}

// One instance feeds both buildSettings and the files in keys/, so the halves on the two sides
// belong together. Generating a pair separately for either use would leave keys that do not match.
struct Keys {
  shell::RSAKeyPair serverSend, clientReceive;
};

std::string buildSettings(const Keys& keys) {
  OrderedJson s;
  s["_comment"] =
      "Made by shell-pack new: a random script password and two fresh key pairs. scriptPassword and rsaReceiveKey "
      "are secrets: keep this file out of public places. rsaSendKey is the public half of the server's pair (its "
      "private half: keys/server-send.private.xml, for the game server); rsaReceiveKey the private half of the "
      "client's pair (its public half: keys/client-receive.public.xml, for the game server). umengAndroidKey and "
      "talkingDataAppId are random stand-ins: put the analytics services' own ids here. docs/build-settings.md";
  // The password and the two analytics ids are drawn anew on each call, so two runs never share a
  // settings text by design of the input, and the text must be built once and written as it is.
  s["scriptPassword"] = randomText(63, kPasswordAlphabet);
  s["rsaSendKey"] = keys.serverSend.publicKeyXml;
  s["rsaReceiveKey"] = keys.clientReceive.privateKeyXml;
  s["umengAndroidKey"] = randomText(24, "0123456789abcdef");
  s["talkingDataAppId"] = randomText(32, "0123456789ABCDEF");
  s["customAnalyticsUrl"] = "";
  // Downloads paced by the network, as the demo's (docs/downloads.md).
  s["downloadFrameBudgetMs"] = "4";
  // The finished text goes through the same parser that reads build settings, so a key or value it
  // rejects stops the command with the first error. This runs before build-settings.json is
  // written, and the exception makes StagingFolder remove what was already made.
  const std::string text = s.dump(2) + "\n";
  const auto checked = shell::BuildSettings::Parse(text);
  if (!checked.errors.empty()) throw PackError("the new build settings do not pass their own checks: " + checked.errors.front());
  return text;
}

// Where the next commands are: the program beside this one (an installed set, or the build
// tree's apps/<room>/), by its bare name when that is the one on PATH.
std::string program(const std::string& name, const std::string& room) {
  // Looks first beside the running program, then in the sibling folder named by room: from
  // /b/apps/pack/shell-pack, the player is tried as /b/apps/pack/shell-player and then
  // /b/apps/player/shell-player. Without a readable /proc/self/exe or a match, the bare name is
  // returned.
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return name;
  fs::path found;
  for (const fs::path& candidate : {self.parent_path() / name, self.parent_path().parent_path() / room / name})
    if (fs::is_regular_file(candidate, ec)) {
      found = candidate;
      break;
    }
  if (found.empty()) return name;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream folders(path);
    // equivalent compares the files themselves, so a link on PATH to the found program counts as a
    // match. Folders without the program only set ec and give false.
    for (std::string folder; std::getline(folders, folder, ':');)
      if (!folder.empty() && fs::equivalent(fs::path(folder) / name, found, ec)) return name;
  }
  const fs::path here = fs::current_path(ec);
  const fs::path rel = found.lexically_relative(here);
  // A program below the current folder is printed relative to it, others by their full path. A
  // result without a slash gets "./" in front, since a shell would otherwise search PATH for it.
  if (!ec && !rel.empty() && *rel.begin() != "..") return rel.string().find('/') == std::string::npos ? "./" + rel.string() : rel.string();
  return found.string();
}

// A path for a shell command line: quoted when it holds anything but plain characters.
std::string shellWord(const std::string& word) {
  // An empty word is not plain and becomes '' so that it still counts as an argument. "~" is
  // outside the plain set too, which stops the shell from expanding it.
  bool plain = !word.empty();
  for (unsigned char ch : word)
    if (!std::isalnum(ch) && std::string_view("/._-+:,=@").find(char(ch)) == std::string_view::npos) plain = false;
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped within single quotes, so a quote in the word closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// Removes the half-written folder unless it was put in place.
struct StagingFolder {
  fs::path path;
  bool kept = false;
  // Runs on a normal return and when an exception leaves the callback, so each failed step after
  // the folder is made cleans up. The error_code form keeps a failed removal from throwing out of
  // a destructor.
  ~StagingFolder() {
    std::error_code ec;
    if (!kept) fs::remove_all(path, ec);
  }
};

}  // namespace

// The callback checks DIR, builds the whole content in a staging folder next to it, moves that
// into place and only then prints the next commands. A failure while the files are being written
// therefore leaves the target as it was.
void addNewCommand(CLI::App& app) {
  struct Options {
    std::string dir;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "new", "Write a new content folder that packages and runs as it is, and print the commands that do so");
  cmd->add_option("DIR", o->dir, "The folder to make (new, or empty)")->required();
  cmd->callback([o] {
    const fs::path dir = fs::path(o->dir).lexically_normal();
    if (dir.empty())
      throw PackError("DIR must name a folder to make (got '" + o->dir + "')");
    std::error_code ec;
    // Normalizing keeps a trailing slash, which leaves the path without a file name; the parent is
    // then the folder itself. In /work, both "demo/" and "demo" give /work/demo, and "." gives
    // /work.
    const fs::path target = fs::absolute(dir, ec).lexically_normal();
    const fs::path where = target.has_filename() ? target : target.parent_path();
    // symlink_status looks at a link itself, so a link is refused as not being a folder even when
    // it points to one, and a dangling link counts as existing.
    if (fs::exists(fs::symlink_status(where, ec))) {
      if (!fs::is_directory(fs::symlink_status(where, ec)))
        throw PackError("'" + o->dir + "' exists and is not a folder");
      if (!fs::is_empty(where, ec))
        throw PackError("'" + o->dir + "' is not empty; shell-pack new writes only into a new or an empty folder");
    }
    // The error code is tested instead of the result, because create_directories also returns
    // false when the folders are already there.
    fs::create_directories(where.parent_path(), ec);
    if (ec) throw PackError("cannot make '" + where.parent_path().string() + "': " + ec.message());

    // Sharing the target's parent lets a rename put the folder in place without copying. For
    // /work/demo and process 4242 it is /work/.demo.new-4242; a leftover of that name is removed
    // first, since create_directory returns false for an existing folder.
    StagingFolder staging{where.parent_path() / ("." + where.filename().string() + ".new-" + std::to_string(::getpid()))};
    fs::remove_all(staging.path, ec);
    if (!fs::create_directory(staging.path, ec)) throw PackError("cannot make '" + staging.path.string() + "': " + ec.message());
    const fs::path s = staging.path;

    const Keys keys{shell::RSAHelper::GenerateKeyPair(1024), shell::RSAHelper::GenerateKeyPair(1024)};
    writeFileWithMode(s / "content.json", contentDescription(), 0644);
    writeFileWithMode(s / "version.json", versionRecord(), 0644);
    // Mode 0600, as for the private key files, because the settings contain the script password
    // and the client's private key.
    writeFileWithMode(s / "build-settings.json", buildSettings(keys), 0600);
    writeFileWithMode(s / "keys/server-send.public.xml", keys.serverSend.publicKeyXml + "\n", 0644);
    writeFileWithMode(s / "keys/server-send.private.xml", keys.serverSend.privateKeyXml + "\n", 0600);
    writeFileWithMode(s / "keys/client-receive.public.xml", keys.clientReceive.publicKeyXml + "\n", 0644);
    writeFileWithMode(s / "keys/client-receive.private.xml", keys.clientReceive.privateKeyXml + "\n", 0600);
    // Taken from the absolute path, since a DIR of "." has no usable name of its own.
    const std::string tag = gameTag(where);
    std::string script = entryScript();
    // The search resumes after the inserted tag. With a folder named "TAG1", starting again at the
    // same place would find the tag's own "TAG" and never end.
    for (std::size_t at = script.find("TAG"); at != std::string::npos; at = script.find("TAG", at + tag.size()))
      script.replace(at, 3, tag);
    writeFileWithMode(s / "scripts/Main.lua", script, 0644);
    for (const auto& file : starterResources()) writeFileWithMode(s / "resources" / file.path, file.bytes, 0644);
    // The rule covers the package, data and server folders of the printed commands, all of which
    // lie in build/ below DIR.
    writeFileWithMode(s / ".gitignore", "# What shell-pack and the player write (the next commands put it here).\n/build/\n", 0644);

    // In this branch kept stays false, so the destructor removes the emptied staging folder once
    // its entries have moved.
    if (fs::is_directory(where, ec)) {
      // An empty folder (perhaps the current one) stays itself: what was made moves into it.
      for (const auto& entry : fs::directory_iterator(s)) {
        fs::rename(entry.path(), where / entry.path().filename(), ec);
        if (ec) throw PackError("cannot move '" + entry.path().filename().string() + "' into '" + where.string() + "': " + ec.message());
      }
    } else {
      // The target does not exist in this branch, so a single rename makes the complete folder
      // appear at once.
      fs::rename(s, where, ec);
      if (ec) throw PackError("cannot put the new folder in place as '" + where.string() + "': " + ec.message());
      staging.kept = true;
    }

    const std::string d = dir.string();
    const std::string pack = program("shell-pack", "pack"), player = program("shell-player", "player"),
                      server = program("shell-devserver", "devserver");
    // Built from DIR as given rather than from the absolute path, so the printed commands stay
    // short and are to be run from the current folder. Each path is quoted for the shell when it
    // needs to be.
    const std::string pkg = shellWord((dir / "build/package").string()), data = shellWord((dir / "build/data").string()),
                      served = shellWord((dir / "build/server").string()), content = shellWord(d);
    std::cout << "new content 1.0.0 in " << d << "\n"
              << "  content.json: the description (docs/content.md)\n"
              << "  version.json: the version record, every key written out; checks at " << kCheckServer
              << ", the game server at " << kGameHost << ":" << kGamePort << "\n"
              << "  build-settings.json: a random script password and fresh key pairs (secret; docs/build-settings.md)\n"
              << "  keys/: the servers' halves of the two pairs (the private ones readable by you only)\n"
              << "  scripts/Main.lua: the entry script\n"
              << "  resources/: the boot screen (" << starterResources().size() << " files)\n"
              << "next:\n"
              << "  " << pack << " package " << content << " " << pkg << "\n"
              << "  " << player << " --package " << pkg << " --data " << data << " --start-lua\n"
              << "      the entry script at once, without servers\n"
              << "  " << pack << " update " << pkg << " " << content << " " << served << "\n"
              << "  " << server << " --content " << served << " --port 8701 --game-port 8702\n"
              << "  " << player << " --package " << pkg << " --data " << data << "\n"
              << "      with the servers running (another terminal): the version check, then the game\n"
              << "edits: the install copies a package version's scripts once, so package again and run with a fresh\n"
              << "  --data folder, or try them without the install: package with --plain-scripts, then\n"
              << "  " << player << " --package " << pkg << " --data " << data << " --platform editor --start-lua\n";
  });
}

}  // namespace pack
