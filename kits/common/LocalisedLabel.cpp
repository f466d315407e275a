/*
 * Chooses the caption for the system language and copies it into a text component. Enabling the
 * label and the reflected "Apply" operation both run apply(), which gets its string from
 * textFor(). Nothing here watches for a language change, so one made while the label is enabled
 * shows after the next of these calls.
 */
#include "kits/common/LocalisedLabel.h"

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"

namespace ah {

AH_REFLECT(LocalisedLabel) {
  t.field(AH_FIELD(target));
  t.field(AH_FIELD(english));
  t.field(AH_FIELD(french));
  t.field(AH_FIELD(italian));
  t.field(AH_FIELD(german));
  t.field(AH_FIELD(spanish));
  t.field(AH_FIELD(portuguese));
  t.field(AH_FIELD(russian));
  t.field(AH_FIELD(chineseSimplified));
  t.method("Apply", &LocalisedLabel::apply);
}

// The result refers to one of this label's own fields, so it must not outlive the label. With
// `french` empty and `english` "Play", French gets "Play".
const std::string& LocalisedLabel::textFor(Language language) const {
  const std::string* chosen = nullptr;
  switch (language) {
    case Language::French: chosen = &french; break;
    case Language::Italian: chosen = &italian; break;
    case Language::German: chosen = &german; break;
    case Language::Spanish: chosen = &spanish; break;
    case Language::Portuguese: chosen = &portuguese; break;
    case Language::Russian: chosen = &russian; break;
    case Language::ChineseSimplified: chosen = &chineseSimplified; break;
    case Language::English:
    case Language::None: break;
  }
  // An untranslated caption shows in English rather than as a blank button.
  return chosen && !chosen->empty() ? *chosen : english;
}

void LocalisedLabel::apply() {
  const std::string& caption = textFor(SystemServices::systemLanguage());
  // A linked target comes first, then a Text on this object; the Text3D is tried only when neither
  // exists.
  if (Text* text = target ? target.get() : getComponent<Text>()) {
    text->text = caption;
  } else if (Text3D* sign = getComponent<Text3D>()) {
    sign->text = caption;
  } else {
    Log::warningf("{}: LocalisedLabel has no Text to write", gameObject().path());
  }
}

void LocalisedLabel::onEnable() { apply(); }

}  // namespace ah
