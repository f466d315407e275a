#include "game/flow/LocalisedMessage.h"

#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"

namespace ah {

std::string_view LocalisedMessage::select(Language language, std::string_view current) const {
  std::string_view out = current;
  if (englishFirst_ && texts_[0]) out = *texts_[0];
  for (size_t i = 0; i < kLanguages; ++i) {
    if (language != kOrder[i]) continue;
    // A language left out of the chain keeps what is there (English after step one).
    if (texts_[i]) out = *texts_[i];
    break;
  }
  return out;
}

void LocalisedMessage::apply(std::string& target) const {
  target = std::string(select(SystemServices::systemLanguage(), target));
}

void LocalisedMessage::apply(Text& target) const {
  apply(target.text);
}

void LocalisedMessage::apply(Text3D& target) const {
  apply(target.text);
}

std::string LocalisedMessage::resolve() const {
  std::string s;
  apply(s);
  return s;
}

}  // namespace ah
