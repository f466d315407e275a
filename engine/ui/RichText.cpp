/*
 * Splits marked-up text into plain bytes and a parallel list of indexes into a colour palette. A
 * single pass in parse copies text and consumes known tags, with a stack of palette indexes so
 * that closing a colour returns to the enclosing one. A tag that is not understood is no error; it
 * is copied through as ordinary text.
 */
#include "engine/ui/RichText.h"

#include <array>
#include <utility>

namespace ah {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::optional<Color> RichText::parseColor(std::string_view v) {
  // The size check keeps a lone quote from serving as both ends, which would make size() - 2 wrap
  // round.
  if (!v.empty() && (v.front() == '"' || v.front() == '\'') && v.size() >= 2 && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  if (!v.empty() && v.front() == '#') {
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size() / 2; ++i) {
      const int hi = hexDigit(v[2 * i]), lo = hexDigit(v[2 * i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // Two hex digits make one channel: 80 is 8 * 16 + 0 = 128, about 0.502. Without an alpha
      // pair c[3] stays 1.
      c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color(c[0], c[1], c[2], c[3]);
  }
  static const std::array<std::pair<const char*, Color>, 13> kNames{{
      {"red", {1, 0, 0}},
      {"green", {0, 0.5f, 0}},
      {"lime", {0, 1, 0}},
      {"blue", {0, 0, 1}},
      {"white", {1, 1, 1}},
      {"black", {0, 0, 0}},
      {"yellow", {1, 1, 0}},
      {"cyan", {0, 1, 1}},
      {"magenta", {1, 0, 1}},
      {"grey", {0.5f, 0.5f, 0.5f}},
      {"gray", {0.5f, 0.5f, 0.5f}},
      {"orange", {1, 0.647f, 0}},
      {"purple", {0.5f, 0, 0.5f}},
  }};
  for (const auto& [name, color] : kNames) {
    if (v == name) return color;
  }
  return std::nullopt;
}

RichText RichText::plainText(std::string_view text, Color base) {
  RichText r;
  r.plain = std::string(text);
  r.colorIndex.assign(r.plain.size(), 0);
  r.palette = {base};
  return r;
}

RichText RichText::parse(std::string_view text, Color base) {
  RichText r;
  r.palette = {base};
  std::vector<uint8_t> stack{0};
  r.plain.reserve(text.size());
  r.colorIndex.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        bool known = true;
        if (startsWith(tag, "color=")) {
          // Indexes are stored as uint8_t, so the palette stops at 255 entries, the base included;
          // a further colour tag stays as text.
          if (auto c = parseColor(tag.substr(6)); c && r.palette.size() < 255) {
            r.palette.push_back(*c);
            stack.push_back(static_cast<uint8_t>(r.palette.size() - 1));
          } else {
            known = false;
          }
        } else if (tag == "/color") {
          // The base entry is never popped, so stack.back() stays valid; a stray closing tag is
          // just removed.
          if (stack.size() > 1) stack.pop_back();
        } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "/size" ||
                   startsWith(tag, "size=")) {
          // Weight, slant and size are the renderer's business; the text stays.
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    // Also reached by a '<' that opens no known tag. Only that byte is copied, so in "<<b>" the
    // inner tag is still found and removed.
    r.plain.push_back(text[i]);
    r.colorIndex.push_back(stack.back());
    ++i;
  }
  return r;
}

std::string RichText::strip(std::string_view text) { return parse(text, Color::white()).plain; }

}  // namespace ah
