#pragma once

#include <string>
#include <string_view>

namespace ah {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// UTF-8 to code points. Every ill-formed sequence (stray continuation bytes, truncated
// sequences, overlong forms, surrogates, values past U+10FFFF) becomes one U+FFFD per maximal
// ill-formed subpart, as Unicode recommends, so bad text shows where it went wrong.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

}  // namespace ah
