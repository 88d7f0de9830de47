/*
 * Locates font files, opens them at the pixel sizes asked for and arranges the faces in order of
 * preference. The two fallback files are searched for once, at construction; a chain is then put
 * together from the shipped font, the Latin face and the CJK face, and a face is picked from it
 * for each character. Sources, face indices, faces and chains are cached, failures included, so a
 * missing font is not tried for every text. The face cache owns the open faces and the chains only
 * point at them, so both are emptied together.
 */
#include "engine/render/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>

#include "engine/assets/Font.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/FontRegistry.h"

namespace fs = std::filesystem;

namespace engine::render {

// Either `path` or `bytes` is filled, and open() chooses by whether `path` is empty. The bytes
// must outlive the faces opened from them.
struct FontLibrary::Source {
  std::string name;                 // for cache keys and messages
  std::string path;                 // a file of the system
  std::vector<std::uint8_t> bytes;  // or a font of the built-in resources
};

namespace {

// Sizes beyond this are drawn at this size: larger faces only cost memory.
constexpr int kMaxPixelSize = 512;
// Faces kept open at once; past it the cache starts again (a window resized by dragging
// passes through many sizes).
constexpr std::size_t kMaxFaces = 96;

// The font folders, searched by file name when a fallback is not where Debian puts it.
std::string findFontFile(const char* preferred) {
  std::error_code ec;
  if (fs::is_regular_file(preferred, ec)) return preferred;
  const std::string name = fs::path(preferred).filename().string();
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    // Counted afresh for each root, so the walk of a huge folder tree stops after 20000 entries.
    int seen = 0;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end && seen < 20000; it.increment(ec), ++seen) {
      // Entries directly under the root have depth 0, so files down to depth 5 are seen but
      // folders at that depth are not entered.
      if (it.depth() > 4) it.disable_recursion_pending();
      if (it->path().filename() == name && it->is_regular_file(ec)) return it->path().string();
    }
    ec.clear();
  }
  return {};
}

}  // namespace

// A friend of FontLibrary, so that it can create the private Source. An empty path gives null,
// which open() answers with no face.
struct FontSources {
  static std::shared_ptr<FontLibrary::Source> system(const std::string& path) {
    if (path.empty()) return nullptr;
    auto s = std::make_shared<FontLibrary::Source>();
    s->name = path;
    s->path = path;
    return s;
  }
};

FontLibrary::FontLibrary() {
  latinFile_ = findFontFile(LatinPath);
  cjkFile_ = findFontFile(CjkPath);
  latin_ = FontSources::system(latinFile_);
  cjk_ = FontSources::system(cjkFile_);
  if (latinFile_.empty()) logWarning("renderer: no DejaVuSans.ttf (Debian's fonts-dejavu-core); Latin and Cyrillic text may be missing");
  if (cjkFile_.empty())
    logWarning("renderer: no NotoSansCJK-Regular.ttc (Debian's fonts-noto-cjk); Chinese and Korean text may be missing");
}

FontLibrary::~FontLibrary() {
  // Runs before the members are destroyed, while the bytes that memory faces read from still
  // exist. Null entries are fonts that failed to open.
  for (auto& [key, face] : faces_)
    if (face) TTF_CloseFont(face);
}

std::shared_ptr<FontLibrary::Source> FontLibrary::shipped(const std::string& font) {
  if (font.empty()) return nullptr;
  if (auto it = shipped_.find(font); it != shipped_.end()) return it->second;
  std::shared_ptr<Source> source;
  if (Engine::tryCurrent()) {
    auto described = ui::FontRegistry::lookup(font);
    if (!described) described = Font::loadResource(font);
    if (described && !described->file().empty()) {
      if (auto bytes = Resources::readBytes(described->file()); bytes && !bytes->empty()) {
        source = std::make_shared<Source>();
        // Named after the file, not the UI font, so two UI names for one file share their open
        // faces.
        source->name = "resources/" + described->file();
        source->bytes = std::move(*bytes);
      }
    }
  }
  // Null is stored too, so each name is looked up once. Entries are not removed, which keeps the
  // bytes in place for open faces.
  shipped_[font] = source;
  return source;
}

TTF_Font* FontLibrary::open(const std::shared_ptr<Source>& source, long index, int pixelSize) {
  if (!source) return nullptr;
  const std::string key = source->name + "#" + std::to_string(index) + "@" + std::to_string(pixelSize);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  TTF_Font* face = nullptr;
  if (!source->path.empty()) {
    face = TTF_OpenFontIndex(source->path.c_str(), pixelSize, index);
  } else {
    // SDL reads these bytes in place without copying them. The 1 in the next call makes SDL_ttf
    // close the stream, also when opening fails.
    SDL_RWops* rw = SDL_RWFromConstMem(source->bytes.data(), static_cast<int>(source->bytes.size()));
    face = rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, index) : nullptr;
  }
  if (!face) logWarning("renderer: cannot open the font " + source->name + ": " + TTF_GetError());
  // A failure is kept as null, so its warning is not repeated until chain() empties the cache.
  faces_[key] = face;
  return face;
}

long FontLibrary::cjkFace(const std::string& variant) {
  if (auto it = cjkFaces_.find(variant); it != cjkFaces_.end()) return it->second;
  // Index 0, the collection's first face, is also the answer when no family name matches.
  long found = 0;
  if (cjk_) {
    // The collection holds one face per variant; they are told apart by family name.
    const std::string family = "Noto Sans CJK " + variant;
    // Opened only to learn how many faces the file holds.
    TTF_Font* probe = TTF_OpenFontIndex(cjk_->path.c_str(), 12, 0);
    const long faces = probe ? TTF_FontFaces(probe) : 0;
    if (probe) TTF_CloseFont(probe);
    for (long i = 0; i < faces && i < 64; ++i) {
      TTF_Font* face = TTF_OpenFontIndex(cjk_->path.c_str(), 12, i);
      if (!face) continue;
      const char* name = TTF_FontFaceFamilyName(face);
      // Compared before the face is closed, because the name belongs to the face.
      const bool match = name && family == name;
      TTF_CloseFont(face);
      if (match) {
        found = i;
        break;
      }
    }
  }
  cjkFaces_[variant] = found;
  return found;
}

const char* FontLibrary::cjkVariant(const std::string& language) {
  if (language == "tc") return "TC";
  if (language == "kor") return "KR";
  return "SC";
}

const std::vector<TTF_Font*>& FontLibrary::chain(const std::string& font, const std::string& language, int pixelSize) {
  if (pixelSize < 1) pixelSize = 1;
  if (pixelSize > kMaxPixelSize) pixelSize = kMaxPixelSize;
  const char* variant = cjkVariant(language);
  // Keyed by variant, not language, so branches that share a variant share a chain: font "Title"
  // in "en" at size 600 becomes "Title|SC|512".
  const std::string key = font + "|" + variant + "|" + std::to_string(pixelSize);
  if (auto it = chains_.find(key); it != chains_.end()) return it->second;
  // Before anything of the new chain is opened: earlier chains are gone after this.
  if (faces_.size() + 3 > kMaxFaces) {
    // A chain adds up to three faces: with 93 cached the limit of 96 still holds, with 94
    // everything is closed first. Chains go too, as their pointers would dangle.
    chains_.clear();
    for (auto& [k, face] : faces_)
      if (face) TTF_CloseFont(face);
    faces_.clear();
  }
  std::vector<TTF_Font*> faces;
  for (TTF_Font* face : {open(shipped(font), 0, pixelSize), open(latin_, 0, pixelSize),
                         open(cjk_, cjkFace(variant), pixelSize)})
    if (face) faces.push_back(face);
  if (faces.empty() && !warnedEmpty_) {
    warnedEmpty_ = true;
    logError("renderer: no font could be opened; texts are not drawn (install fonts-dejavu-core and fonts-noto-cjk)");
  }
  // Adding to a map does not move its other entries; the clearing above is what ends earlier
  // references.
  return chains_[key] = std::move(faces);
}

TTF_Font* FontLibrary::faceFor(const std::vector<TTF_Font*>& chain, char32_t codePoint) {
  for (TTF_Font* face : chain)
    if (TTF_GlyphIsProvided32(face, codePoint)) return face;
  // Null only for an empty chain, so callers must check for it.
  return chain.empty() ? nullptr : chain.front();
}

}  // namespace engine::render
