#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/SystemServices.h"

namespace ah {

class Text;
class Text3D;

// Eight texts of one message, in the order the language rule tests them. Applying it sets the
// target to English, then to the text of the system language when it is one of the eight.
// The system language is read afresh on every apply.
class LocalisedMessage {
 public:
  static constexpr size_t kLanguages = 8;
  // English, French, Italian, German, Spanish, Portuguese, Russian, Chinese (Simplified).
  static constexpr std::array<Language, kLanguages> kOrder = {
      Language::English, Language::French,     Language::Italian, Language::German,
      Language::Spanish, Language::Portuguese, Language::Russian, Language::ChineseSimplified};

  using Texts = std::array<std::optional<std::string_view>, kLanguages>;

  // A language left out (nullopt) shows the English text.
  constexpr explicit LocalisedMessage(Texts texts) : texts_(texts) {}
  constexpr LocalisedMessage(std::string_view english, std::string_view french,
                             std::string_view italian, std::string_view german,
                             std::string_view spanish, std::string_view portuguese,
                             std::string_view russian, std::string_view chinese)
      : texts_{english, french, italian, german, spanish, portuguese, russian, chinese} {}

  // A chain that only sets its target when a language matches: an unmatched language (or one
  // left out) keeps whatever the target held.
  constexpr LocalisedMessage onlyWhenMatched() const {
    LocalisedMessage m = *this;
    m.englishFirst_ = false;
    return m;
  }

  constexpr const std::optional<std::string_view>& text(size_t index) const {
    return texts_[index];
  }
  std::string_view english() const { return texts_[0].value_or(std::string_view{}); }

  // What the rule leaves in a target that held `current`, for `language`.
  std::string_view select(Language language, std::string_view current) const;

  void apply(std::string& target) const;
  void apply(Text& target) const;
  void apply(Text3D& target) const;
  // A new string: the rule applied to an empty target.
  std::string resolve() const;

 private:
  Texts texts_;
  bool englishFirst_ = true;
};

}  // namespace ah
