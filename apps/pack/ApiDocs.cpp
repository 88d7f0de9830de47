#include "ApiDocs.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

#include "LuacheckConfig.h"
#include "PackCommands.h"
#include "engine/core/Engine.h"
#include "engine/lua/LuaEnv.h"
#include "shell/app/GameLua.h"
#include "shell/lua/EntryScript.h"

namespace pack {

namespace {

using engine::lua::PublishedMember;
using engine::lua::PublishedType;
using Kind = PublishedMember::Kind;

// The kinds of engine class scripts may look for, and the published classes that provide
// each; a kind none of whose classes is published is listed as not provided here.
struct EngineKind {
  const char* kind;
  std::vector<const char*> classes;
};
const std::vector<EngineKind> kEngineKinds = {
    {"scene objects and components", {"SceneObject", "Component"}},
    {"transforms", {"Transform"}},
    {"cameras", {"Camera"}},
    {"mesh renderers and meshes", {"MeshRenderer", "Mesh"}},
    {"skinned mesh renderers", {"SkinnedMeshRenderer"}},
    {"sprite renderers", {"SpriteRenderer"}},
    {"materials", {"Material"}},
    {"shaders", {"Shader"}},
    {"textures, sprites and text assets", {"Texture", "RenderTexture", "Sprite", "TextAsset"}},
    {"animation clips, curves and key frames", {"AnimationClip", "AnimationCurve", "Keyframe"}},
    {"the animator", {"Animator"}},
    {"particle systems", {"ParticleSystem"}},
    {"audio clips and sources", {"AudioClip", "AudioSource"}},
    {"the video player and its render modes", {"VideoPlayer", "VideoRenderMode", "VideoClip"}},
    {"bundle archives", {"BundleArchive", "BundleLoadOperation"}},
    {"web requests with a file download handler", {"WebRequest", "FileDownloadHandler", "WebResult"}},
    {"the settings store", {"SettingsStore"}},
    {"built-in resources", {"Resources"}},
    {"input with key codes", {"Input", "KeyCode"}},
    {"time", {"Time"}},
    {"random numbers", {"Random"}},
    {"vectors", {"Vec2", "Vec3", "Vec4"}},
    {"quaternions", {"Quaternion"}},
    {"colours", {"Color"}},
    {"rectangles", {"Rect"}},
    {"rays and bounds", {"Ray", "Bounds"}},
    {"the log", {"Log"}},
    {"JSON conversion", {"Json"}},
    {"image conversion", {"ImageConversion"}},
    {"application information and network reachability", {"Application", "NetworkReachability", "PlatformKind"}},
    {"waiting for seconds (routines)", {"WaitForSeconds", "WaitForRealSeconds", "WaitUntil"}},
    {"files, directories, paths and file attributes", {"File", "Directory", "Path", "FileAttributes"}},
    {"the object base", {"Object"}},
    {"the tweening library", {"TweenProxy"}},
    {"the timer utility", {"Timer"}},
    {"the sound manager", {"SoundManager"}},
    {"the video plug-in's full-screen and seek-bar components", {"VideoFullScreen", "VideoSeekBar"}},
    {"the skeletal animation extensions", {"SkeletalAnimation", "AnimationEvent", "AnimationTrackEntry"}},
    {"the channel SDK's records", {"OrderInfo", "GameRoleInfo", "UserInfo", "PayResult", "ErrorMsg"}},
    {"the crash-report agent", {"CrashReporter"}},
    {"a script debugger's object inspector (formatter, object items and references)", {"ObjectFormatter"}},
};

// What the language library's kinds are in Lua, which has them built in.
const std::vector<std::pair<const char*, const char*>> kLanguageKinds = {
    {"bytes", "byte strings: Lua strings holding any bytes (`string.byte`, `string.char`, `#s`)"},
    {"characters", "strings of one character; `string.byte` and `utf8` give their codes"},
    {"the list of integers", "`List` objects (1-based, `#`, `ipairs`, `Add`) and sequence tables where a list is taken"},
    {"enumerators", "`ipairs` and `pairs` over lists and tables"},
    {"conversion", "`tostring`, `tonumber`, `math.tointeger`, `math.floor`"},
    {"exceptions", "`error` and `pcall`; an error of bound C++ code arrives as a Lua error with its message"},
};

std::string namespaceOf(const std::string& path) {
  const auto dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(0, dot);
}
std::string nameOf(const std::string& path) {
  const auto dot = path.rfind('.');
  return dot == std::string::npos ? path : path.substr(dot + 1);
}
std::string pageOf(const std::string& ns) { return ns.empty() ? "globals" : ns; }

std::string anchor(const std::string& name) {
  std::string out;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') out += static_cast<char>(std::tolower(c));
  return out;
}

std::string cell(std::string text) {
  std::string out;
  for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

const char* typeKindName(PublishedType::Kind k) { return engine::lua::kindName(k); }

std::string memberKindName(const PublishedMember& m) {
  std::string k = engine::lua::kindName(m.kind);
  if ((m.kind == Kind::Property || m.kind == Kind::StaticProperty) && !m.writable) k += ", read-only";
  return k;
}

// --- signatures ------------------------------------------------------------------------

struct Call {
  std::string name;
  std::vector<std::string> params;
  std::string result;  // "" when nothing
};

Call parseCall(const std::string& signature) {
  Call c;
  const auto open = signature.find('(');
  const auto close = signature.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) {
    c.name = signature;
    return c;
  }
  c.name = signature.substr(0, open);
  const std::string inner = signature.substr(open + 1, close - open - 1);
  std::size_t start = 0;
  while (start < inner.size()) {
    auto comma = inner.find(", ", start);
    if (comma == std::string::npos) comma = inner.size();
    c.params.push_back(inner.substr(start, comma - start));
    start = comma + 2;
  }
  if (signature.size() > close + 3 && signature.compare(close, 3, "): ") == 0) c.result = signature.substr(close + 3);
  return c;
}

// The results of a call: "" none, "A, B" several.
std::vector<std::string> results(const std::string& result) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < result.size()) {
    auto comma = result.find(", ", start);
    if (comma == std::string::npos) comma = result.size();
    out.push_back(result.substr(start, comma - start));
    start = comma + 2;
  }
  return out;
}

// A bridge type name as a LuaLS type.
class TypeNames {
 public:
  explicit TypeNames(const std::vector<PublishedType>& types) {
    for (const auto& t : types) known_.insert(nameOf(t.path));
  }
  std::string lua(const std::string& t) const {
    static const std::set<std::string> plain = {"integer", "number", "string", "boolean", "function", "table"};
    if (plain.count(t)) return t;
    if (t == "value" || t == "values") return "any";
    if (t.size() > 7 && t.ends_with(" or nil")) return lua(t.substr(0, t.size() - 7)) + "?";
    if (t.starts_with("list of ")) return "List<" + lua(t.substr(8)) + ">";
    if (t.size() > 2 && t.ends_with("[]")) return lua(t.substr(0, t.size() - 2)) + "[]";  // a sequence table
    if (known_.count(t)) return t;
    return "any";  // a C++ type the bridge does not publish
  }

 private:
  std::set<std::string> known_;
};

// A call's parameter names: the published ones ("name?" optional), or argN when the binding
// gave none (the surface's test refuses that).
struct ParamName {
  std::string name;
  bool optional = false;
};
ParamName paramName(const std::vector<std::string>& given, std::size_t count, std::size_t i) {
  if (given.size() != count) return {"arg" + std::to_string(i + 1), false};
  const std::string& n = given[i];
  if (n.ends_with('?')) return {n.substr(0, n.size() - 1), true};
  return {n, false};
}

// "Load(path: string, async?: boolean): string" from the bridge's signature and the names.
std::string namedSignature(const PublishedMember& m) {
  if (m.params.empty()) return m.signature;
  const Call c = parseCall(m.signature);
  std::string out = c.name + "(";
  for (std::size_t i = 0; i < c.params.size(); ++i) {
    const ParamName p = paramName(m.params, c.params.size(), i);
    out += (i ? ", " : "") + p.name + (p.optional ? "?" : "") + ": " + c.params[i];
  }
  out += ")";
  if (!c.result.empty()) out += ": " + c.result;
  return out;
}

// --- Markdown --------------------------------------------------------------------------

void writeType(std::ostringstream& md, const PublishedType& t) {
  const std::string name = nameOf(t.path);
  md << "## " << name << "\n\n";
  md << "`" << t.path << "`: " << typeKindName(t.kind);
  if (!t.base.empty()) md << ", derived from [" << nameOf(t.base) << "](" << pageOf(namespaceOf(t.base)) << ".md#"
                          << anchor(nameOf(t.base)) << ")";
  md << ".";
  if (!t.doc.empty()) md << " " << t.doc;
  md << "\n\n";
  if (t.members.empty()) {
    md << "No members of its own.\n\n";
    return;
  }
  if (t.kind == PublishedType::Kind::Enum) {
    md << "| Name | Value | Description |\n|---|---|---|\n";
    for (const auto& m : t.members)
      if (m.kind == Kind::Value) md << "| `" << m.name << "` | " << m.signature << " | " << cell(m.doc) << " |\n";
    md << "\n";
    for (const auto& m : t.members)
      if (m.kind != Kind::Value) md << "- `" << name << "." << namedSignature(m) << "`: " << m.doc << "\n";
    md << "\n";
    return;
  }
  md << "| Member | Kind | Signature | Description |\n|---|---|---|---|\n";
  for (const auto& m : t.members)
    md << "| `" << m.name << "` | " << memberKindName(m) << " | `" << cell(namedSignature(m)) << "` | " << cell(m.doc)
       << " |\n";
  md << "\n";
}

std::string page(const std::string& ns, const std::vector<const PublishedType*>& types) {
  std::ostringstream md;
  md << "# " << (ns.empty() ? "Global names" : ns) << "\n\n";
  md << "Part of [the script API](README.md). Generated from the bridge; do not edit.\n\n";
  for (auto kind : {PublishedType::Kind::Class, PublishedType::Kind::Enum, PublishedType::Kind::Interface}) {
    bool any = false;
    for (const auto* t : types) {
      if (t->kind != kind) continue;
      if (!any) md << "**" << (kind == PublishedType::Kind::Class ? "Classes" : kind == PublishedType::Kind::Enum ? "Enumerations" : "Interfaces") << "**: ";
      md << (any ? ", " : "") << "[" << nameOf(t->path) << "](#" << anchor(nameOf(t->path)) << ")";
      any = true;
    }
    if (any) md << "\n\n";
  }
  for (const auto* t : types) writeType(md, *t);
  return md.str();
}

std::string index(const std::map<std::string, std::vector<const PublishedType*>>& byPage,
                  const std::vector<PublishedType>& all, const PublishedType& entry) {
  std::set<std::string> published;
  for (const auto& t : all) published.insert(nameOf(t.path));
  std::size_t classes = 0, enums = 0, interfaces = 0, members = 0;
  for (const auto& t : all) {
    classes += t.kind == PublishedType::Kind::Class;
    enums += t.kind == PublishedType::Kind::Enum;
    interfaces += t.kind == PublishedType::Kind::Interface;
    members += t.members.size();
  }
  std::ostringstream md;
  md << "# The script API\n\n";
  md << "What game scripts can call: every class, enumeration and interface the game's Lua VM publishes, with\n"
        "its members and their one-line docs. Generated by `shell-pack api-docs` from the running bridge; do not\n"
        "edit: regenerate with `./dev api-docs` (a test fails while these files differ from the bridge).\n\n";
  auto count = [](std::size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
  md << count(classes, "class", "classes") << ", " << count(enums, "enumeration", "enumerations") << ", "
     << count(interfaces, "interface", "interfaces") << ", " << count(members, "member", "members") << ".\n\n";
  md << "## Pages\n\n| Page | Names |\n|---|---|\n";
  for (const auto& [name, types] : byPage) {
    md << "| [" << (name == "globals" ? "Global names" : name) << "](" << name << ".md) | ";
    for (std::size_t i = 0; i < types.size(); ++i) md << (i ? ", " : "") << nameOf(types[i]->path);
    md << " |\n";
  }
  md << "\n## The entry script\n\n"
        "The entry script (`Main`) runs in an environment of its own, which holds the values below; the\n"
        "host calls the functions below when the script defines them, each optional. Modules it requires\n"
        "run in the global table and see only `LuaScripts` of these; a per-object script (`LuaScript`)\n"
        "sees its component as `self`. The life cycle, its order and its log lines:\n"
        "[the Lua host](../lua-host.md).\n\n";
  md << "| Name | Kind | Type or signature | Description |\n|---|---|---|---|\n";
  for (const auto& m : entry.members)
    md << "| `" << m.name << "` | " << (m.kind == Kind::Method ? "function" : "value") << " | `"
       << cell(namedSignature(m)) << "` | " << cell(m.doc) << " |\n";
  md << "\n## Editor annotations and luacheck\n\n"
        "`library/` holds LuaLS annotation files (`---@meta`), one per page and `EntryScript.lua` for the\n"
        "entry script: add this folder to the language server's `workspace.library` and an editor completes\n"
        "and checks every published name.\n\n"
        "`luacheckrc.lua` is a luacheck configuration (Debian package lua-check) with every published global\n"
        "and its static members, and the entry script's environment for `Main.lua`:\n"
        "`luacheck --config docs/lua-api/luacheckrc.lua SCRIPTS_DIR`. `shell-pack package` runs it on a\n"
        "content folder's scripts when luacheck is installed (docs/content.md).\n\n";
  md << "## Kinds of engine class\n\n| Kind | On this platform |\n|---|---|\n";
  for (const auto& k : kEngineKinds) {
    std::string have;
    for (const char* c : k.classes)
      if (published.count(c)) have += (have.empty() ? "" : ", ") + std::string("`") + c + "`";
    md << "| " << k.kind << " | " << (have.empty() ? "not provided on this platform" : have) << " |\n";
  }
  md << "\n## The language library in Lua\n\n";
  for (const auto& [kind, how] : kLanguageKinds) md << "- " << kind << ": " << how << "\n";
  md << "\nFiles, directories, paths and file attributes are `File`, `Directory`, `Path` and `FileAttributes`;\n"
        "the object base is `Object`.\n";
  return md.str();
}

// --- LuaLS annotations -----------------------------------------------------------------

// A parameter's LuaLS type; an optional one already says it may be nil.
std::string paramType(const Call& c, std::size_t i, const ParamName& p, const TypeNames& names) {
  std::string t = names.lua(c.params[i]);
  if (p.optional && t.ends_with('?')) t.pop_back();
  return t;
}

std::string params(const Call& c, const std::vector<std::string>& given, const TypeNames& names,
                   std::ostringstream* doc) {
  std::string list;
  for (std::size_t i = 0; i < c.params.size(); ++i) {
    const ParamName p = paramName(given, c.params.size(), i);
    list += (i ? ", " : "") + p.name;
    if (doc) *doc << "---@param " << p.name << (p.optional ? "?" : "") << " " << paramType(c, i, p, names) << "\n";
  }
  return list;
}

std::string funType(const Call& c, const std::vector<std::string>& given, const TypeNames& names,
                    const std::string& self) {
  std::string out = "fun(";
  bool first = true;
  if (!self.empty()) {
    out += "self: " + self;
    first = false;
  }
  for (std::size_t i = 0; i < c.params.size(); ++i) {
    const ParamName p = paramName(given, c.params.size(), i);
    out += (first ? "" : ", ") + p.name + (p.optional ? "?" : "") + ": " + paramType(c, i, p, names);
    first = false;
  }
  out += ")";
  const auto r = results(c.result);
  for (std::size_t i = 0; i < r.size(); ++i) out += (i ? ", " : ": ") + names.lua(r[i]);
  return out;
}

const char* operatorName(const std::string& metamethod) {
  static const std::map<std::string, const char*> names = {
      {"__add", "add"}, {"__sub", "sub"}, {"__mul", "mul"}, {"__div", "div"},
      {"__mod", "mod"}, {"__unm", "unm"}, {"__concat", "concat"}, {"__len", "len"}};
  auto it = names.find(metamethod);
  return it == names.end() ? nullptr : it->second;
}

void annotateClass(std::ostringstream& lua, const PublishedType& t, const TypeNames& names) {
  const std::string name = nameOf(t.path);
  if (!t.doc.empty()) lua << "---" << t.doc << "\n";
  lua << "---@class " << name;
  if (!t.base.empty()) lua << ": " << nameOf(t.base);
  lua << "\n";
  for (const auto& m : t.members) {
    if (m.kind == Kind::Property || m.kind == Kind::StaticProperty || m.kind == Kind::Constant)
      lua << "---@field " << m.name << " " << names.lua(m.signature) << " " << m.doc
          << (m.writable || m.kind == Kind::Constant ? "" : " (read-only)") << "\n";
    if (m.kind == Kind::Operator) {
      const Call c = parseCall(m.signature);
      const char* op = operatorName(m.name);
      // LuaLS describes operators with the class on the left.
      if (!op || c.params.empty() || c.params[0] != name) continue;
      lua << "---@operator " << op;
      if (c.params.size() > 1 && m.name != "__unm" && m.name != "__len") lua << "(" << names.lua(c.params[1]) << ")";
      lua << ": " << names.lua(c.result) << "\n";
    }
  }
  lua << name << " = {}\n\n";

  // Calls, with the later overloads of a name as @overload of the first.
  std::vector<std::string> order;
  std::map<std::string, std::vector<const PublishedMember*>> calls;
  for (const auto& m : t.members) {
    if (m.kind != Kind::Constructor && m.kind != Kind::Method && m.kind != Kind::StaticMethod) continue;
    const std::string key = (m.kind == Kind::Method ? ":" : ".") + m.name;
    if (!calls.count(key)) order.push_back(key);
    calls[key].push_back(&m);
  }
  for (const auto& key : order) {
    const auto& overloads = calls[key];
    const PublishedMember& first = *overloads.front();
    const bool method = first.kind == Kind::Method;
    const Call c = parseCall(first.signature);
    std::ostringstream doc;
    if (!first.doc.empty()) doc << "---" << first.doc << "\n";
    const std::string args = params(c, first.params, names, &doc);
    for (const auto& r : results(c.result)) doc << "---@return " << names.lua(r) << "\n";
    for (std::size_t i = 1; i < overloads.size(); ++i)
      doc << "---@overload "
          << funType(parseCall(overloads[i]->signature), overloads[i]->params, names, method ? name : std::string())
          << "\n";
    lua << doc.str() << "function " << name << (method ? ":" : ".") << first.name << "(" << args << ") end\n\n";
  }
}

void annotateEnum(std::ostringstream& lua, const PublishedType& t) {
  const std::string name = nameOf(t.path);
  if (!t.doc.empty()) lua << "---" << t.doc << "\n";
  lua << "---@enum " << name << "\n" << name << " = {\n";
  for (const auto& m : t.members)
    if (m.kind == Kind::Value) lua << "  " << m.name << " = " << m.signature << ",  -- " << m.doc << "\n";
  lua << "}\n\n";
}

void annotateInterface(std::ostringstream& lua, const PublishedType& t, const TypeNames& names) {
  const std::string name = nameOf(t.path);
  if (!t.doc.empty()) lua << "---" << t.doc << "\n";
  lua << "---@class " << name << "\n";
  for (const auto& m : t.members)
    lua << "---@field " << m.name << " " << funType(parseCall(m.signature), m.params, names, name) << " " << m.doc
        << "\n";
  lua << "\n";
}

std::string library(const std::string& ns, const std::vector<const PublishedType*>& types, const TypeNames& names) {
  std::ostringstream lua;
  lua << "---@meta\n-- " << (ns.empty() ? "Global names" : ns)
      << " of the game's script API. Generated from the bridge by shell-pack api-docs; do not edit.\n\n";
  if (ns.empty()) {
    lua << "---A list of a C++ vector: 1-based, # and ipairs, l[#l + 1] = v or l:Add(v) appends.\n"
           "---@class List<T>: { [integer]: T }\n"
           "---@field Count integer How many elements it has. (read-only)\n"
           "local List = {}\n\n"
           "---Appends an element.\n---@param value any\nfunction List:Add(value) end\n\n";
  }
  for (const auto* t : types) {
    if (t->kind == PublishedType::Kind::Class) annotateClass(lua, *t, names);
    if (t->kind == PublishedType::Kind::Enum) annotateEnum(lua, *t);
    if (t->kind == PublishedType::Kind::Interface) annotateInterface(lua, *t, names);
  }
  if (!ns.empty()) {
    // The dotted path reaches the same tables as the global names.
    std::string path;
    std::size_t start = 0;
    while (start <= ns.size()) {
      auto dot = ns.find('.', start);
      if (dot == std::string::npos) dot = ns.size();
      path += (path.empty() ? "" : ".") + ns.substr(start, dot - start);
      lua << path << " = " << path << " or {}\n";
      start = dot + 1;
    }
    for (const auto* t : types) lua << t->path << " = " << nameOf(t->path) << "\n";
  }
  return lua.str();
}

// The entry script's environment as globals an editor knows, and the functions it may define.
std::string entryLibrary(const PublishedType& entry, const TypeNames& names) {
  std::ostringstream lua;
  lua << "---@meta\n-- The entry script's environment (docs/lua-host.md). Generated from the bridge by shell-pack"
         " api-docs; do not edit.\n\n";
  for (const auto& m : entry.members) {
    if (m.kind == Kind::Method) continue;
    lua << "---" << m.doc << "\n---@type " << names.lua(m.signature) << "\n" << m.name << " = nil\n\n";
  }
  for (const auto& m : entry.members) {
    if (m.kind != Kind::Method) continue;
    const Call c = parseCall(m.signature);
    std::ostringstream doc;
    doc << "---" << m.doc << " (optional)\n";
    const std::string args = params(c, m.params, names, &doc);
    lua << doc.str() << "function " << m.name << "(" << args << ") end\n\n";
  }
  return lua.str();
}

}  // namespace

std::map<std::string, std::string> makeApiDocs(const std::vector<PublishedType>& published,
                                               const PublishedType& entry, const StandardLibrary& standard) {
  std::map<std::string, std::vector<const PublishedType*>> byPage;
  for (const auto& t : published) byPage[pageOf(namespaceOf(t.path))].push_back(&t);
  for (auto& [name, types] : byPage)
    std::stable_sort(types.begin(), types.end(),
                     [](const PublishedType* a, const PublishedType* b) { return nameOf(a->path) < nameOf(b->path); });
  const TypeNames names(published);
  std::map<std::string, std::string> files;
  files["README.md"] = index(byPage, published, entry);
  files["library/EntryScript.lua"] = entryLibrary(entry, names);
  files["luacheckrc.lua"] = makeLuacheckConfig(published, entry, standard);
  for (const auto& [name, types] : byPage) {
    const std::string ns = name == "globals" ? std::string() : name;
    files[name + ".md"] = page(ns, types);
    files["library/" + name + ".lua"] = library(ns, types, names);
  }
  return files;
}

ScriptSurface scriptSurface() {
  engine::Engine engine;
  auto& vm = shell::GameLua::install(engine);
  auto env = vm.newEnvironment();
  ScriptSurface surface{env->published(), {}};
  std::set<std::string> publishedGlobals = {"LuaScripts"};
  // A published type is a global under its path's first name and, for a dotted path, under its last.
  for (const auto& t : surface.published) {
    publishedGlobals.insert(t.path.substr(0, t.path.find('.')));
    publishedGlobals.insert(t.path.substr(t.path.rfind('.') + 1));
  }
  // One line a global: "name" for a value, "name:field,field" for a table.
  const auto result = env->doString(R"(
    local lines = {}
    for name, value in pairs(_G) do
      if type(name) == "string" then
        local fields = {}
        if type(value) == "table" and value ~= _G then
          for field in pairs(value) do
            if type(field) == "string" then fields[#fields + 1] = field end
          end
        end
        lines[#lines + 1] = name .. ":" .. table.concat(fields, ",")
      end
    end
    return table.concat(lines, "\n")
  )", "standard library");
  std::istringstream lines(result.empty() ? std::string() : result.front().as<std::string>());
  for (std::string line; std::getline(lines, line);) {
    const auto colon = line.find(':');
    const std::string name = line.substr(0, colon);
    if (publishedGlobals.count(name)) continue;
    auto& fields = surface.standard[name];
    std::istringstream list(line.substr(colon + 1));
    for (std::string field; std::getline(list, field, ',');) fields.push_back(field);
    std::sort(fields.begin(), fields.end());
  }
  return surface;
}

std::size_t writeApiDocs(const std::filesystem::path& outDir) {
  const auto surface = scriptSurface();
  const auto files = makeApiDocs(surface.published, shell::entryScript(), surface.standard);
  for (const auto& [relative, text] : files) {
    const auto path = outDir / relative;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw PackError("cannot write \"" + path.string() + "\"");
  }
  return files.size();
}

}  // namespace pack
