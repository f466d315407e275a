#pragma once

#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace ah {

class Image;

// The one hit bar of a level: the player's hits on the apparition ("Slender") and anyone's hits
// on the kid fill it. Full from the apparition, the apparition is gone for good; full from the
// kid, the kid dies and the defeat panel follows. Meanwhile the apparition comes and goes.
class ProgressBarScript : public Behaviour {
  AH_COMPONENT(ProgressBarScript, Behaviour)

 public:
  Ref<Image> slider;  // the fill image on this object
  static Ref<ProgressBarScript> Instance;
  float maxWidth = 1.0f;
  Ref<GameObject> slender;
  Ref<GameObject> lose;

  void onEnable() override;

  void UpdateDisplay(float value);
  void AddValue(float amount);
  void AddValuekid(float amount);
  void ResetBar();

  // What a hit of the player's weapon of `damage` on the apparition adds, by "LevelUnlock";
  // nothing at all (no call) before the first level is open.
  static std::optional<float> slenderShare(int damage, int levelUnlock);

 private:
  float fill() const;
  bool full() const;
  Sequence slenderappear();
  Sequence deadkid();
};

}  // namespace ah
