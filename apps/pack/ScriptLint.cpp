#include "ScriptLint.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ApiDocs.h"
#include "ContentBuild.h"
#include "LuacheckConfig.h"
#include "PackCommands.h"
#include "shell/lua/EntryScript.h"

extern char** environ;

namespace fs = std::filesystem;

namespace pack {

namespace {

// luacheck on the PATH, or nothing.
std::optional<fs::path> findLuacheck() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / "luacheck";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// The scripts a package of these folders holds, by relative path: a later folder's file
// replaces an earlier one's.
std::map<std::string, fs::path> scriptFiles(const std::vector<fs::path>& roots) {
  std::map<std::string, fs::path> tree;
  for (const auto& root : roots) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().filename().string().starts_with(".")) {
        if (it->is_directory(ec)) it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file(ec) && it->path().extension() == ".lua")
        tree[it->path().lexically_relative(root).generic_string()] = it->path();
    }
  }
  return tree;
}

// A Lua string literal of any text.
std::string luaQuoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '\\' || c == '"')
      out += std::string("\\") + char(c);
    else if (c < 0x20 || c == 0x7f)
      out += (c < 10 ? "\\00" : c < 100 ? "\\0" : "\\") + std::to_string(int(c));  // three digits: no digit may follow
    else
      out += char(c);
  }
  return out + "\"";
}

struct Run {
  int status = -1;  // the exit status, -1 when it did not exit normally
  std::string output;
};

// Runs the program with these arguments (no shell), its stdout and stderr read together.
Run run(const fs::path& program, const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) throw PackError("cannot run " + program.string() + ": no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  std::string name = program.string();
  argv.push_back(name.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  Run r;
  if (spawned != 0) {
    ::close(fds[0]);
    throw PackError("cannot run " + name + ": " + std::strerror(spawned));
  }
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    r.output.append(buf, std::size_t(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

void lintScripts(const ContentDescription& content, bool strict) {
  const auto luacheck = findLuacheck();
  if (!luacheck) {
    if (strict) throw PackError("--strict: luacheck is not installed (Debian package lua-check), so the scripts cannot be checked");
    std::cerr << "shell-pack: note: luacheck is not installed (Debian package lua-check); the scripts are not checked\n";
    return;
  }
  const auto files = scriptFiles(content.scripts);
  if (files.empty()) return;

  ScratchDir scratch;
  const fs::path config = scratch.path() / "luacheckrc.lua";
  {
    std::ofstream out(config, std::ios::binary);
    const auto surface = scriptSurface();
    out << makeLuacheckConfig(surface.published, shell::entryScript(), surface.standard);
    // The entry script by its own path: the configuration's pattern is relative to where
    // luacheck runs.
    if (auto entry = files.find("Main.lua"); entry != files.end())
      out << "files[" << luaQuoted(fs::absolute(entry->second).lexically_normal().string())
          << "] = { std = \"+shell_entry\" }\n";
    if (!out) throw PackError("cannot write \"" + config.string() + "\"");
  }
  std::vector<std::string> args = {"--config", config.string(), "--formatter", "plain", "--codes", "--no-color"};
  for (const auto& [rel, path] : files) args.push_back(path.string());
  const Run r = run(*luacheck, args);

  // 0: clean; 1: warnings; 2: errors (a script that does not parse); above: luacheck failed.
  std::size_t findings = 0;
  std::stringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    std::cerr << "shell-pack: warning: luacheck: " << line << "\n";
    ++findings;
  }
  if (r.status > 2 || r.status < 0) {
    const std::string what = "luacheck failed (exit status " + std::to_string(r.status) + ")";
    if (strict) throw PackError("--strict: " + what);
    std::cerr << "shell-pack: warning: " << what << "; the scripts are not checked\n";
    return;
  }
  if (strict && (findings > 0 || r.status != 0))
    throw PackError("--strict: luacheck found " + std::to_string(findings) + " problem" + (findings == 1 ? "" : "s") +
                    " in the scripts");
}

}  // namespace pack
