/*
 * Counts the code points of UTF-8 text by hopping from lead byte to lead byte, without validating
 * what lies between.
 */
#include "engine/ui/TextMeasurer.h"

namespace ah {

int TextMeasurer::sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

int TextMeasurer::codePointCount(std::string_view utf8) {
  int n = 0;
  // A sequence cut short at the end still counts as one.
  for (size_t i = 0; i < utf8.size(); i += static_cast<size_t>(sequenceLength(static_cast<unsigned char>(utf8[i])))) {
    ++n;
  }
  return n;
}

}  // namespace ah
