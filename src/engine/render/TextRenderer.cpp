/*
 * Turns UTF-8 text into a coverage map in stages. render decodes it to code points, gathers these
 * into words, single spaces and single CJK characters, places them on lines, and takes each line's
 * height from its faces. Only then is the block's size known, so drawing comes last: SDL_ttf
 * renders each run of one face and its alpha is merged into the map. renderFitted repeats all of
 * this at smaller sizes until the block fits.
 */
#include "engine/render/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

// Does no checking of its own: decodeUtf8 has already replaced surrogates and values above
// U+10FFFF. U+00E9, for example, becomes the bytes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string toUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

int measure(TTF_Font* face, const std::u32string& text) {
  int w = 0, h = 0;
  if (!face || text.empty() || TTF_SizeUTF8(face, toUtf8(text).c_str(), &w, &h) != 0) return 0;
  return w;
}

// A stretch of one face within a unit.
struct Piece {
  TTF_Font* face = nullptr;
  std::u32string text;
};

// What a line is made of: a word, a run of spaces or one CJK character.
struct Unit {
  std::vector<Piece> pieces;
  int width = 0;
  bool space = false;
};

struct Line {
  std::vector<Unit> units;
  int width = 0;
};

// Starts a new piece whenever the font chain answers with another face, so a word of mixed scripts
// stays one unit for line breaking while each part is measured with its own face.
Unit makeUnit(const std::vector<TTF_Font*>& chain, const std::u32string& text, bool space) {
  Unit unit;
  unit.space = space;
  for (char32_t c : text) {
    TTF_Font* face = FontLibrary::faceFor(chain, c);
    if (unit.pieces.empty() || unit.pieces.back().face != face) unit.pieces.push_back({face, {}});
    unit.pieces.back().text += c;
  }
  for (auto& piece : unit.pieces) unit.width += measure(piece.face, piece.text);
  return unit;
}

int lineWidth(const Line& line) {
  int w = 0, trailing = 0;
  for (const auto& unit : line.units) {
    w += unit.width;
    // Any unit that is not a space resets the count. Widths of 30, space 5, 40, space 5, space 5
    // sum to 85 with 10 trailing, which gives 75.
    trailing = unit.space ? trailing + unit.width : 0;
  }
  return w - trailing;  // spaces at the end do not count
}

}  // namespace

std::u32string TextRenderer::decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // The length is checked before the loop reads on, so a sequence cut off by the end of the text
    // is malformed, not read past.
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char n = static_cast<unsigned char>(s[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (n & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are malformed too.
    if (ok && ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000) || c > 0x10FFFF ||
               (c >= 0xD800 && c <= 0xDFFF)))
      ok = false;
    if (!ok) {
      out += U'\uFFFD';
      // Skips only the lead byte, so a good character after a broken sequence survives: C3 41
      // gives U+FFFD and then "A".
      i += 1;
      continue;
    }
    out += c;
    i += len;
  }
  return out;
}

// Hangul syllables (U+AC00 to U+D7A3) lie outside these ranges, so render gathers them into words
// as it does Latin letters.
bool TextRenderer::breaksAround(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

TextBitmap TextRenderer::renderFitted(std::string_view utf8, const TextStyle& style, int wrapWidth, int boxWidth,
                                      int boxHeight) {
  TextBitmap out = render(utf8, style, wrapWidth);
  if (!style.shrinkToFit) return out;
  const bool wrap = style.wrap && wrapWidth > 0;
  // A single line (a button's title) keeps a little room at its ends rather than touch them.
  if (!wrap) boxWidth = boxWidth * 9 / 10;
  const float least = style.size * 0.5f;
  TextStyle smaller = style;
  for (int attempt = 0; attempt < 8 && smaller.size > least; ++attempt) {
    const bool wide = boxWidth > 0 && out.width > boxWidth;
    const bool tall = boxHeight > 0 && out.height > boxHeight;
    if (!wide && !tall) break;
    float ratio = 1;
    if (wide) ratio = std::min(ratio, static_cast<float>(boxWidth) / static_cast<float>(out.width));
    // A wrapped block grows in lines as well as in line height when its size grows.
    if (tall) {
      const float h = static_cast<float>(boxHeight) / static_cast<float>(out.height);
      // A wrapped block's height grows roughly with the square of the size, hence the root: a
      // block four times too tall is tried at half the size, not a quarter.
      ratio = std::min(ratio, wrap ? std::sqrt(h) : h);
    }
    smaller.size = std::max(least, std::min(smaller.size * ratio, smaller.size - 1));
    out = render(utf8, smaller, wrapWidth);
  }
  return out;
}

TextBitmap TextRenderer::render(std::string_view utf8, const TextStyle& style, int wrapWidth) {
  TextBitmap out;
  const int pixelSize = std::clamp(static_cast<int>(std::lround(style.size)), 1, 512);
  const auto& chain = fonts_.chain(style.font, style.language, pixelSize);
  if (chain.empty()) return out;
  std::u32string text = decodeUtf8(utf8);
  if (text.size() > MaxCodePoints) text.resize(MaxCodePoints);
  const bool wrap = style.wrap && wrapWidth > 0;

  // Units per paragraph, then lines.
  std::vector<Line> lines;
  Line line;
  bool wrapped = false;  // the current line began at a break, not at a paragraph start
  // Closes the current line and opens an empty one. It leaves lineTotal alone, so a caller that
  // goes on placing units must reset it.
  auto endLine = [&](bool paragraphEnd) {
    line.width = lineWidth(line);
    lines.push_back(std::move(line));
    line = Line{};
    wrapped = !paragraphEnd;
  };
  int lineTotal = 0;  // the units' widths so far, spaces at the end included
  auto place = [&](Unit unit) {
    // A space never starts a new line; it may hang past the edge, as trailing spaces are not
    // counted. The check for an empty line lets a unit wider than the box stand alone instead of
    // breaking forever onto blank lines.
    if (wrap && !unit.space && !line.units.empty() && lineTotal + unit.width > wrapWidth) {
      endLine(false);
      lineTotal = 0;
    }
    // Spaces that open a paragraph are kept as its indent, since wrapped is false there.
    if (unit.space && wrapped && line.units.empty()) return;  // no spaces at the start of a wrapped line
    lineTotal += unit.width;
    line.units.push_back(std::move(unit));
  };

  std::u32string word;
  auto flushWord = [&] {
    if (word.empty()) return;
    Unit unit = makeUnit(chain, word, false);
    // The pieces go through place one by one, so they first fill what is left of the current line.
    // With a wrap width of 50, 30 already used and characters 10 wide, two go on this line and
    // five on the next.
    if (wrap && unit.width > wrapWidth) {
      // Too wide for any line: cut it between characters.
      for (char32_t c : word) place(makeUnit(chain, std::u32string(1, c), false));
    } else {
      place(std::move(unit));
    }
    word.clear();
  };
  for (char32_t c : text) {
    if (c == U'\n') {
      // The pending word has to be placed before whatever ends it, or the order of the text would
      // change.
      flushWord();
      endLine(true);
      lineTotal = 0;
      continue;
    }
    if (c == U'\t') c = U' ';
    // Carriage returns are dropped here, so "\r\n" breaks a line once.
    if (c < 0x20 || c == 0x7F) continue;
    // U+3000 also lies within breaksAround's first range, so it must be tested here first to count
    // as a space.
    if (c == U' ' || c == 0x3000) {
      flushWord();
      place(makeUnit(chain, std::u32string(1, c), true));
    } else if (breaksAround(c)) {
      flushWord();
      place(makeUnit(chain, std::u32string(1, c), false));
    } else {
      word += c;
    }
  }
  flushWord();
  // Runs even when nothing is pending, so there is at least one line, and a text ending in "\n"
  // gets a blank last line.
  endLine(true);

  // Line metrics from the faces each line uses.
  struct Metrics {
    int ascent = 0, height = 0;
  };
  std::vector<Metrics> metrics;
  int blockWidth = 0, blockHeight = 0;
  for (const auto& l : lines) {
    Metrics m;
    for (const auto& unit : l.units)
      for (const auto& piece : unit.pieces) {
        m.ascent = std::max(m.ascent, TTF_FontAscent(piece.face));
        m.height = std::max(m.height, TTF_FontLineSkip(piece.face));
      }
    // A blank line has no pieces to measure; the first face of the chain gives it its height.
    if (m.height == 0) {
      m.ascent = TTF_FontAscent(chain.front());
      m.height = TTF_FontLineSkip(chain.front());
    }
    metrics.push_back(m);
    blockWidth = std::max(blockWidth, l.width);
    blockHeight += m.height;
  }
  // Alignment below is relative to the block, so a wrapped block takes the full wrap width even
  // when its lines are shorter.
  if (wrap) blockWidth = wrapWidth;
  out.width = std::min(blockWidth, MaxSide);
  out.height = std::min(blockHeight, MaxSide);
  out.lines = static_cast<int>(lines.size());
  if (out.width <= 0 || out.height <= 0) return out;
  out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);

  const SDL_Color white{255, 255, 255, 255};
  int top = 0;
  for (std::size_t li = 0; li < lines.size() && top < out.height; ++li) {
    const Line& l = lines[li];
    const Metrics& m = metrics[li];
    // Can be negative when a line is wider than the block; the bounds check on tx drops the pixels
    // outside.
    int x = style.align == ui::TextAlign::Center  ? (out.width - l.width) / 2
            : style.align == ui::TextAlign::Right ? out.width - l.width
                                                  : 0;
    // Runs: neighbouring pieces of one face drawn together, so kerning holds within them.
    std::vector<Piece> runs;
    for (const auto& unit : l.units)
      for (const auto& piece : unit.pieces) {
        if (!runs.empty() && runs.back().face == piece.face)
          runs.back().text += piece.text;
        else
          runs.push_back(piece);
      }
    while (!runs.empty()) {  // trailing spaces are not drawn
      auto& last = runs.back().text;
      while (!last.empty() && (last.back() == U' ' || last.back() == 0x3000)) last.pop_back();
      if (!last.empty()) break;
      runs.pop_back();
    }
    for (const auto& run : runs) {
      const std::string bytes = toUtf8(run.text);
      SDL_Surface* surface = TTF_RenderUTF8_Blended(run.face, bytes.c_str(), white);
      const int advance = measure(run.face, run.text);
      if (surface) {
        // In this format alpha is the top byte of each pixel, which the shift by 24 below relies
        // on.
        SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                                ? surface
                                : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb && SDL_LockSurface(argb) == 0) {
          // Puts all faces of a line on one baseline: with a line ascent of 20, a face with ascent
          // 16 starts 4 pixels lower.
          const int y0 = top + m.ascent - TTF_FontAscent(run.face);
          for (int sy = 0; sy < argb->h; ++sy) {
            const int ty = y0 + sy;
            if (ty < 0 || ty >= out.height) continue;
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                                     static_cast<std::size_t>(sy) * argb->pitch);
            std::uint8_t* target = &out.coverage[static_cast<std::size_t>(ty) * out.width];
            for (int sx = 0; sx < argb->w; ++sx) {
              const int tx = x + sx;
              if (tx < 0 || tx >= out.width) continue;
              const auto a = static_cast<std::uint8_t>(row[sx] >> 24);
              // Keeps the stronger coverage where runs overlap, so the empty edge of one does not
              // erase the glyph of another.
              if (a > target[tx]) target[tx] = a;
            }
          }
          SDL_UnlockSurface(argb);
        }
        // Without a conversion argb is surface itself, which must be freed only once.
        if (argb && argb != surface) SDL_FreeSurface(argb);
        SDL_FreeSurface(surface);
      }
      // Moves on even when a run could not be rendered, so the runs after it keep their places.
      x += advance;
    }
    top += m.height;
  }
  return out;
}

}  // namespace engine::render
