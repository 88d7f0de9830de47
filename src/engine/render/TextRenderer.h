#pragma once
// Lays out and rasterises a text: UTF-8 (malformed bytes read as U+FFFD), lines broken at
// "\n" and, when wrapping, to the box's width at spaces and around Chinese and Japanese
// characters (Korean breaks at its spaces, like Latin; a word wider than the box is cut
// where it must); spaces at the end of a line are dropped. Each
// character takes the first face of the font chain that has it. Lines are as high as the
// tallest face on them and are aligned left, centred or right within the block.
//
// The result is a coverage map (one byte per pixel), drawn in the text's colour.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/FontLibrary.h"

namespace engine::render {

struct TextBitmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> coverage;  // width * height, rows from the top
  int lines = 0;
};

class TextRenderer {
 public:
  static constexpr int MaxSide = 4096;               // a block is cut at this many pixels
  static constexpr std::size_t MaxCodePoints = 65536;  // and at this many characters

  explicit TextRenderer(FontLibrary& fonts) : fonts_(fonts) {}

  // `wrapWidth` <= 0: no wrapping. The block is `wrapWidth` wide when wrapping, else as wide
  // as its longest line.
  TextBitmap render(std::string_view utf8, const TextStyle& style, int wrapWidth);
  // As render; a style that shrinks to fit is drawn smaller, down to half its size, until the
  // block fits boxWidth x boxHeight (a side of 0 or less is not checked; a single line keeps a
  // tenth of the width free). What still does not fit is left to the box's clip.
  TextBitmap renderFitted(std::string_view utf8, const TextStyle& style, int wrapWidth, int boxWidth, int boxHeight);

  static std::u32string decodeUtf8(std::string_view utf8);
  // Characters around which a line may break without a space (CJK ideographs and
  // punctuation, kana, full-width forms).
  static bool breaksAround(char32_t c);

 private:
  FontLibrary& fonts_;
};

}  // namespace engine::render
