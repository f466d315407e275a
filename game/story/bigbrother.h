#pragma once

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace ah {

class AudioSource;
class LocalisedMessage;

// Bob, the companion: greets the player at the first meeting (once a run), turns red and lights
// his heart while the monster is near, and answers orders and the ball with short lines, each
// shown in the player's language and spoken when his voice source is linked.
class bigbrother : public Behaviour {
  AH_COMPONENT(bigbrother, Behaviour)

 public:
  Ref<GameObject> lighthearth;  // carries the heart light
  Ref<GameObject> textini;      // kept for scenes
  Ref<GameObject> shortobj;
  Ref<GameObject> skinobj;
  Ref<GameObject> maskkid;  // kept for scenes
  Ref<GameObject> textbigbrother;  // the UI text every line goes to
  bool text1 = false;              // met the player
  Ref<GameObject> parentkid;       // carries his NPC controller and the greeting animation
  int waittext = 0;                // short lines showing now
  // Speaks each line with the clip "voices/bob_<line>_<language>.wav"; empty: silent.
  Ref<AudioSource> voice;

  static constexpr float kHeartMax = 5.0f;
  static constexpr float kHeartGrow = 0.01f;
  static constexpr float kHeartFade = 0.2f;

  // The lines, for the voice generator's check and the tests.
  struct Line {
    const char* key;
    const LocalisedMessage& text;
  };
  static const Line kLines[6];

  void start() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;

  void bigwait();
  void bigfollow();
  void bigtellgoout();

 private:
  Sequence delaylight();
  Sequence textbig1();
  Sequence textwait();
  Sequence textfollow();
  Sequence textbigtellgoout();
  Sequence shortLine(const Line& line);
  Sequence downlight();
  void show(const Line& line);
  void setText(const std::string& s);
  void paint(const Color& c);
  float heart() const;
  void setHeart(float intensity);
};

}  // namespace ah
