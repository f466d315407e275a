#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/SystemServices.h"

namespace ah {

class Text;
class Text3D;

// A caption in the game's eight languages, written into a Text (or, for a sign standing in the
// scene, a Text3D) each time the label is enabled: the system language's text, or English when
// that one is missing or the system speaks none of the eight.
class LocalisedLabel : public Behaviour {
  AH_COMPONENT(LocalisedLabel, Behaviour)

 public:
  Ref<Text> target;  // empty: the Text on this object, else its Text3D
  std::string english;
  std::string french;
  std::string italian;
  std::string german;
  std::string spanish;
  std::string portuguese;
  std::string russian;
  std::string chineseSimplified;

  const std::string& textFor(Language language) const;
  // Writes the system language's caption now (after a language change, say).
  void apply();

  void onEnable() override;
};

}  // namespace ah
