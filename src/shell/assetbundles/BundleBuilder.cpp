#include "shell/assetbundles/BundleBuilder.h"

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>

#include "engine/assets/BundleArchiveWriter.h"
#include "engine/core/Errors.h"
#include "engine/core/Json.h"
#include "shell/assetbundles/AssetBundleDataWriter.h"
#include "shell/assetbundles/AssetBundleSupport.h"
#include "shell/core/AtomicFileWriter.h"
#include "shell/crypto/BundleFileName.h"
#include "shell/crypto/HashUtil.h"

namespace Quenrix::ABSystem {

namespace fs = std::filesystem;

namespace {

// The size test has to come first: the subtraction is unsigned and would wrap for a string shorter
// than the suffix, and compare would then throw.
bool endsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The kind a file's name suggests; anything unknown is a text asset.
engine::BundleAssetKind kindOfFile(const std::string& file) {
  // Matching runs on the lower-cased name, so "Icon.PNG" is a texture like "icon.png".
  const std::string f = ToLower(file);
  using K = engine::BundleAssetKind;
  if (endsWith(f, ".png") || endsWith(f, ".jpg") || endsWith(f, ".jpeg")) return K::Texture;
  // Only the double suffix counts: "door.template.json" is a template, while a plain "door.json"
  // matches nothing here and ends up as text.
  if (endsWith(f, ".template.json")) return K::Template;
  if (endsWith(f, ".audio.json") || endsWith(f, ".wav")) return K::Audio;
  if (endsWith(f, ".video.json")) return K::Video;
  for (std::string_view ext : {".shader", ".glsl", ".hlsl", ".vert", ".frag"})
    if (endsWith(f, ext)) return K::Shader;
  return K::Text;
}

// Accepts an integer within the 32-bit range, even one that no enumerator has, or a string equal
// to an enumerator's name, case included. Everything else gives nullopt: 3000000000 is too large,
// 1.5 is no integer and "root" differs from "Root" if that is the spelling of the name table.
std::optional<AssetBundleExportType> exportTypeOf(const engine::Json& value) {
  if (value.is_number_integer()) {
    // Read unsigned first: a huge one would come out of the signed view negative.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT32_MAX) return std::nullopt;
    const auto v = value.get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<AssetBundleExportType>(static_cast<std::int32_t>(v));
  }
  if (!value.is_string()) return std::nullopt;
  const auto name = value.get<std::string>();
  for (auto t : {AssetBundleExportType::Asset, AssetBundleExportType::Root, AssetBundleExportType::RootAsset,
                 AssetBundleExportType::Standalone})
    if (AssetBundleExportTypeName(t) == name) return t;
  return std::nullopt;
}

// A file of the description: relative, and never outside the description's folder.
fs::path sourceFile(const fs::path& baseDir, const std::string& file, const std::string& bundle) {
  const fs::path rel(file);
  if (file.empty() || rel.is_absolute() || rel.has_root_name())
    throw BundleBuildError("bundle \"" + bundle + "\": file \"" + file + "\" must be a path relative to the description");
  // The test looks at whole path parts and does not normalize: "a/../b.png" is refused although it
  // would stay inside the folder, while "a..b.png" passes.
  for (const auto& part : rel)
    if (part == "..") throw BundleBuildError("bundle \"" + bundle + "\": file \"" + file + "\" leaves the description's folder");
  return baseDir / rel;
}

std::vector<std::uint8_t> readFile(const fs::path& path, const std::string& bundle) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BundleBuildError("bundle \"" + bundle + "\": cannot read \"" + path.string() + "\"");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw BundleBuildError("bundle \"" + bundle + "\": cannot read \"" + path.string() + "\"");
  return bytes;
}

// An absent optional key and a key holding "" both come back empty, and the callers treat either
// as not given. A value that is not text throws even when the key is optional.
std::string text(const engine::Json& object, const char* key, const std::string& where, bool required) {
  auto it = object.find(key);
  if (it == object.end()) {
    if (required) throw BundleBuildError(where + ": \"" + key + "\" is missing");
    return {};
  }
  if (!it->is_string()) throw BundleBuildError(where + ": \"" + key + "\" is not text");
  return it->get<std::string>();
}

}  // namespace

std::string BundleBuilder::BundleFileName(std::string_view assetPath) {
  return shell::BundleFileName(assetPath);
}

BundleBuilder::Result BundleBuilder::Build(const fs::path& description, const fs::path& outDir, bool binary) {
  std::ifstream in(description, std::ios::binary);
  if (!in) throw BundleBuildError("cannot read the description \"" + description.string() + "\"");
  std::string textContent((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Source files are resolved against the description's own folder. A bare "bundles.json" has an
  // empty parent path, which stands for the current directory.
  return Build(textContent, description.parent_path().empty() ? fs::path(".") : description.parent_path(), outDir,
               binary);
}

BundleBuilder::Result BundleBuilder::Build(std::string_view descriptionText, const fs::path& baseDir,
                                           const fs::path& outDir, bool binary) {
  auto doc = engine::parseJsonObject(descriptionText, "bundle description");
  if (!doc) throw BundleBuildError(doc.error());
  auto list = doc->find("bundles");
  if (list == doc->end() || !list->is_array()) throw BundleBuildError("bundle description: \"bundles\" is missing or not a list");

  struct Planned {
    std::string assetPath;
    std::string fullName;
    AssetBundleExportType type = AssetBundleExportType::Asset;
    std::vector<std::string> dependencyPaths;
    engine::BundleArchiveWriter writer{""};
  };
  std::vector<Planned> planned;
  std::map<std::string, std::size_t> byPath;  // lower-cased asset path -> bundle
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& b = (*list)[i];
    const std::string where = "bundle " + std::to_string(i);
    if (!b.is_object()) throw BundleBuildError(where + " is not an object");
    Planned p;
    p.assetPath = text(b, "assetPath", where, true);
    if (p.assetPath.empty() || p.assetPath.find_first_of("\r\n") != std::string::npos)
      throw BundleBuildError(where + ": \"assetPath\" is empty or holds a line break");
    const std::string named = "bundle \"" + p.assetPath + "\"";
    if (!byPath.emplace(ToLower(p.assetPath), i).second) throw BundleBuildError(named + " is described twice");
    p.fullName = BundleFileName(p.assetPath);
    p.writer = engine::BundleArchiveWriter(p.fullName);
    if (auto t = b.find("exportType"); t != b.end()) {
      auto type = exportTypeOf(*t);
      if (!type) throw BundleBuildError(named + ": \"exportType\" is not Asset, Root, RootAsset, Standalone or a number");
      p.type = *type;
    }
    if (auto deps = b.find("dependencies"); deps != b.end()) {
      if (!deps->is_array()) throw BundleBuildError(named + ": \"dependencies\" is not a list");
      for (const auto& d : *deps) {
        if (!d.is_string()) throw BundleBuildError(named + ": a dependency is not text");
        p.dependencyPaths.push_back(d.get<std::string>());
      }
    }
    auto files = b.find("files");
    if (files == b.end() || !files->is_array()) throw BundleBuildError(named + ": \"files\" is missing or not a list");
    for (const auto& f : *files) {
      std::string file, name;
      std::optional<engine::BundleAssetKind> kind;
      if (f.is_string()) {
        file = f.get<std::string>();
      } else if (f.is_object()) {
        file = text(f, "file", named, true);
        name = text(f, "name", named, false);
        const std::string k = text(f, "kind", named, false);
        if (!k.empty()) {
          kind = engine::parseBundleAssetKind(k);
          if (!kind) throw BundleBuildError(named + ": unknown kind \"" + k + "\"");
        }
      } else {
        throw BundleBuildError(named + ": a file is neither a path nor an object");
      }
      const fs::path source = sourceFile(baseDir, file, p.assetPath);
      if (name.empty()) name = file;
      try {
        p.writer.add(name, kind.value_or(kindOfFile(file)), readFile(source, p.assetPath));
      } catch (const engine::ArgumentError& e) {
        throw BundleBuildError(named + ": " + e.what());
      }
    }
    planned.push_back(std::move(p));
  }

  Result result;
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (ec) throw BundleBuildError("cannot create \"" + outDir.string() + "\": " + ec.message());
  for (auto& p : planned) {
    AssetBundleData record;
    record.debugName = p.assetPath;
    record.fullName = p.fullName;
    record.shortName = ToLower(p.assetPath);
    record.compositeType = p.type;
    for (const auto& d : p.dependencyPaths) {
      auto it = byPath.find(ToLower(d));
      if (it == byPath.end())
        throw BundleBuildError("bundle \"" + p.assetPath + "\" depends on \"" + d + "\", which the description does not hold");
      record.dependencies.push_back(planned[it->second].fullName);
    }
    try {
      const auto bytes = p.writer.build();
      record.hash = shell::HashUtil::Get(std::span<const std::uint8_t>(bytes));
      const fs::path target = outDir / p.fullName;
      shell::AtomicFileWriter::WriteAllBytes(target.string(), bytes);
      result.archives.push_back(target);
    } catch (const std::exception& e) {
      throw BundleBuildError("bundle \"" + p.assetPath + "\": " + e.what());
    }
    result.records.push_back(std::move(record));
  }
  result.dependencyFile = outDir / "dep.all";
  try {
    if (binary)
      shell::AtomicFileWriter::WriteAllBytes(result.dependencyFile.string(), AssetBundleDataWriter::WriteBinary(result.records));
    else
      shell::AtomicFileWriter::WriteAllBytes(result.dependencyFile.string(), AssetBundleDataWriter::WriteText(result.records));
  } catch (const std::exception& e) {
    throw BundleBuildError(std::string("dep.all: ") + e.what());
  }
  return result;
}

}  // namespace Quenrix::ABSystem
