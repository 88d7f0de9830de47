#pragma once
// The faces text is drawn with. A text field names a UI font; when that font is shipped in
// the built-in resources (a .ttf, .otf or .ttc file, found through the UI font registry or
// by resource path) it is tried first. The system's fallback faces follow, so every language
// branch of the UI reads:
//   DejaVu Sans      Latin (English, Vietnamese with its marks), Cyrillic (Russian)
//   Noto Sans CJK    Chinese and Korean; its variant follows the UI branch: "tc" takes the
//                    traditional forms (TC), "kor" the Korean ones (KR), anything else the
//                    simplified ones (SC)
// Each character is drawn with the first face of the chain that has a glyph for it.
//
// Needs SDL_ttf initialised (the Canvas does it). Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine::render {

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The faces to try for `font` in the UI branch `language` at `pixelSize`, in order; empty
  // when no face at all could be opened (logged once). Valid until the next call.
  const std::vector<TTF_Font*>& chain(const std::string& font, const std::string& language, int pixelSize);

  // The first face of `chain` with a glyph for `codePoint`; the first face when none has it.
  static TTF_Font* faceFor(const std::vector<TTF_Font*>& chain, char32_t codePoint);

  // The CJK variant a UI branch reads best in: "TC", "KR" or "SC".
  static const char* cjkVariant(const std::string& language);

  // The fallback files found on this machine; empty when missing.
  const std::string& latinFile() const { return latinFile_; }
  const std::string& cjkFile() const { return cjkFile_; }

  // Where the fallback files are looked for first; then the font folders are searched by
  // file name.
  static constexpr const char* LatinPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* CjkPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

 private:
  friend struct FontSources;
  struct Source;
  // A shipped font's bytes by UI font name; null when the name is no shipped font file.
  std::shared_ptr<Source> shipped(const std::string& font);
  TTF_Font* open(const std::shared_ptr<Source>& source, long index, int pixelSize);
  long cjkFace(const std::string& variant);

  std::string latinFile_, cjkFile_;
  std::shared_ptr<Source> latin_, cjk_;
  std::map<std::string, std::shared_ptr<Source>> shipped_;  // by UI font name; null: none
  std::map<std::string, long> cjkFaces_;                      // variant -> face index
  std::map<std::string, TTF_Font*> faces_;                    // by source, index and size
  std::map<std::string, std::vector<TTF_Font*>> chains_;
  bool warnedEmpty_ = false;
};

}  // namespace engine::render
