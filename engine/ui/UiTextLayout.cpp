/*
 * Turns text into positioned, coloured lines in two stages: first it cuts the plain text into byte
 * ranges, one per line, then it splits each range into runs of one colour and places it by the
 * alignment. Breaking works on the text without its markup, and the colours are looked up by byte
 * index afterwards, so both must refer to the same plain string.
 */
#include "engine/ui/UiTextLayout.h"

#include "engine/ui/RichText.h"

namespace ah {

std::string UiTextLine::text() const {
  std::string s;
  for (const UiTextRun& r : runs) s += r.text;
  return s;
}

namespace {

// A line as byte offsets into the plain text, end excluded.
struct Range {
  size_t begin, end;
};

// The clamp keeps a sequence cut short at the end of the text from running past it.
size_t nextCodePoint(const std::string& s, size_t i) {
  return std::min(s.size(), i + static_cast<size_t>(TextMeasurer::sequenceLength(static_cast<unsigned char>(s[i]))));
}

// Greedy breaking of one paragraph [b, e) of `s` into lines no wider than `width`.
void wrapParagraph(const std::string& s, size_t b, size_t e, float width, const UiTextStyle& style,
                   const TextMeasurer& m, std::vector<Range>& out) {
  // Measures the whole stretch from the line start; the small slack keeps rounding from breaking a
  // line that fits exactly.
  auto fits = [&](size_t from, size_t to) {
    return m.measure(std::string_view(s).substr(from, to - from), style.font, style.fontSize) <= width + 1e-3f;
  };
  size_t lineStart = b;
  // With room for 7 equal characters, "aaa bbb cc" accepts ends 3 and 7, refuses 10, and gives [0,
  // 7) and [8, 10).
  while (true) {
    size_t lineEnd = lineStart;  // end of the last word that fits
    size_t pos = lineStart;
    bool broke = false;
    while (pos < e) {
      size_t wordEnd = pos;
      while (wordEnd < e && s[wordEnd] != ' ') ++wordEnd;
      if (fits(lineStart, wordEnd)) {
        lineEnd = wordEnd;
        pos = wordEnd;
        while (pos < e && s[pos] == ' ') ++pos;
        continue;
      }
      if (lineEnd == lineStart) {
        // Not even the first word fits: break it between code points, one at least.
        size_t cut = nextCodePoint(s, lineStart);
        // The first code point is taken even if it is too wide; without that a very narrow
        // rectangle would loop forever.
        while (cut < wordEnd) {
          const size_t next = nextCodePoint(s, cut);
          if (!fits(lineStart, next)) break;
          cut = next;
        }
        lineEnd = cut;
        pos = cut;
      }
      broke = true;
      break;
    }
    // An empty paragraph yields an empty range, so blank lines keep their height.
    out.push_back({lineStart, broke ? lineEnd : std::max(lineEnd, lineStart)});
    if (!broke) return;
    lineStart = pos;
    while (lineStart < e && s[lineStart] == ' ') ++lineStart;
    if (lineStart >= e) return;
  }
}

}  // namespace

UiTextBlock UiTextLayout::layout(std::string_view text, const UiTextStyle& style, const UiRect& rect,
                             const TextMeasurer& measurer) {
  const RichText rich = style.richText ? RichText::parse(text, style.color) : RichText::plainText(text, style.color);
  const std::string& s = rich.plain;

  std::vector<Range> ranges;
  size_t b = 0;
  // The `<=` gives empty text one line and "a\n" two, the second one empty.
  while (b <= s.size()) {
    size_t e = s.find('\n', b);
    if (e == std::string::npos) e = s.size();
    size_t pe = e;
    if (pe > b && s[pe - 1] == '\r') --pe;
    // Without a width there is nothing to wrap to, so the paragraph stays whole.
    if (style.wrap && rect.width > 0) {
      wrapParagraph(s, b, pe, rect.width, style, measurer, ranges);
    } else {
      ranges.push_back({b, pe});
    }
    if (e == s.size()) break;
    b = e + 1;
  }

  UiTextBlock block;
  block.lineHeight = measurer.lineHeight(style.font, style.fontSize);
  const Vec2 f = anchorFactors(style.alignment);
  const float height = block.lineHeight * static_cast<float>(ranges.size());
  // Two lines of 20 in a rectangle at y 100 with height 50 and a factor of 0.5 start at 105.
  const float top = rect.y + (rect.height - height) * f.y;
  block.lines.reserve(ranges.size());
  for (size_t li = 0; li < ranges.size(); ++li) {
    Range r = ranges[li];
    // Trailing spaces neither count nor show.
    while (r.end > r.begin && s[r.end - 1] == ' ') --r.end;
    UiTextLine line;
    size_t i = r.begin;
    float x = 0;
    while (i < r.end) {
      size_t j = i;
      while (j < r.end && rich.colorIndex[j] == rich.colorIndex[i]) ++j;
      UiTextRun run{s.substr(i, j - i), rich.palette[rich.colorIndex[i]], x};
      x += measurer.measure(run.text, style.font, style.fontSize);
      line.runs.push_back(std::move(run));
      i = j;
    }
    line.width = x;
    line.position = {rect.x + (rect.width - line.width) * f.x, top + block.lineHeight * static_cast<float>(li)};
    block.size.x = std::max(block.size.x, line.width);
    block.lines.push_back(std::move(line));
  }
  block.size.y = height;
  return block;
}

UiTextBlock UiTextLayout::layoutAt(std::string_view text, UiTextStyle style, Vec2 at, TextAnchor anchor,
                               TextAlignment alignment, const TextMeasurer& measurer, UiRect& rectOut) {
  style.wrap = false;
  style.alignment = TextAnchor::UpperLeft;
  // The first pass only measures; the second places the lines in a rectangle of exactly that size,
  // so alignment shifts just the shorter lines.
  const Vec2 size = layout(text, style, UiRect{}, measurer).size;
  const Vec2 f = anchorFactors(anchor);
  rectOut = {at.x - size.x * f.x, at.y - size.y * f.y, size.x, size.y};
  // Relies on the numbers of TextAlignment matching those of the TextAnchor values meant.
  style.alignment = static_cast<TextAnchor>(static_cast<int>(alignment));
  return layout(text, style, rectOut, measurer);
}

}  // namespace ah
