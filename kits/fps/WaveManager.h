#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class AudioSource;
class NpcSpawner;
class OverlayText;

// The objective line: five numbers, shown by two overlay texts (the main text over a dark
// second text one pixel down and right, so it reads on any background). The text is rebuilt
// only when a number or the screen width changes.
class WaveObjectiveDisplay : public Behaviour {
  AH_COMPONENT(WaveObjectiveDisplay, Behaviour)

 public:
  int waveNumber = 0;
  int killed = 0;
  int target = 0;
  int page = 0;
  int kid = 0;
  float fontScale = 0.04f;  // of the screen height
  Color textColor = Color::white();
  Vec2 screenPosition{0.15f, 0.70f};
  // Writes the line from the numbers; the kit's own shows the wave and the kills.
  std::function<std::string(const WaveObjectiveDisplay&)> formatter;

  void setNumbers(int wave, int killedCount, int targetCount, int pageCount, int kidCount);
  const std::string& text() const { return text_; }
  OverlayText* mainText() const;
  OverlayText* secondText() const;

  void awake() override;
  void update() override;

 private:
  void refresh(bool force);
  Ref<OverlayText> main_, second_;
  std::string text_;
  int shown_[5] = {-1, -1, -1, -1, -1};
  int shownWidth_ = -1;
};

// The countdown before each wave and the closing line.
class WaveWarmupDisplay : public Behaviour {
  AH_COMPONENT(WaveWarmupDisplay, Behaviour)

 public:
  bool visible = true;
  bool finished = false;
  float secondsLeft = 0;
  int waveNumber = 0;

  const std::string& text() const { return text_; }
  void awake() override;
  void update() override;

 private:
  Ref<OverlayText> main_, second_;
  std::string text_;
};

// Runs a level's waves: a warm-up countdown, then every spawner releases the wave; when all
// the spawned characters of a wave are gone and the spawners are done, the next warm-up starts.
// Deaths are counted here by the characters themselves (killedCount, killedcops).
class WaveManager : public Behaviour {
  AH_COMPONENT(WaveManager, Behaviour)

 public:
  std::vector<Ref<NpcSpawner>> spawners;
  float warmupTime = 5.0f;
  int waveCount = 0;  // 0: waves go on
  int killzombies = 0;
  int killedCount = 0;
  int killedcops = 0;
  int waveNumber = 0;
  Ref<GameObject> objectiveDisplayTemplate;
  Ref<GameObject> warmupDisplayTemplate;
  std::shared_ptr<AudioClip> waveEndSound;
  Ref<AudioSource> waveSource;

  WaveObjectiveDisplay* objectiveDisplay() const { return objective_.get(); }
  WaveWarmupDisplay* warmupDisplay() const { return warmup_.get(); }
  bool warmingUp() const { return warmingUp_; }

  void start() override;
  void update() override;

 protected:
  // Before the displays exist, when the level starts.
  virtual void prepareLevel() {}
  // After the displays exist, before the first warm-up.
  virtual void displaysReady() {}
  virtual void everyFrame() {}

 private:
  Sequence waves();
  bool waveOver() const;
  template <class D>
  D* spawnDisplay(const Ref<GameObject>& templ, const char* name);
  Ref<WaveObjectiveDisplay> objective_;
  Ref<WaveWarmupDisplay> warmup_;
  bool warmingUp_ = false;
};

}  // namespace ah
