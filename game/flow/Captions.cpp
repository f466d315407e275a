/*
 * Keeps a short list of caption lines and draws it on a canvas of its own. Posting only changes
 * the list; after each update the lines whose time is up are dropped, and the rest are written
 * into a fixed set of rows, or the panel is hidden when there is nothing to show or captions are
 * off. The player's settings are read again each time, so a change takes effect at once.
 */
#include "game/flow/Captions.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/GameSettings.h"
#include "game/flow/LocalisedMessage.h"

namespace ah {

namespace {
// Caption sizes: small, medium, large, in canvas units of a 1280 x 720 screen.
constexpr int kFontSizes[] = {20, 26, 34};

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so that Cyrillic or Chinese
// text does not get a row two or three times too wide: "← " is 4 bytes but counts 2.
size_t codePoints(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
}  // namespace

Captions::Captions(World& world) : world_(world) {}

void Captions::post(std::string_view speaker, std::string_view text, std::optional<Vec3> from) {
  std::string line;
  if (from) line += direction(*from);
  if (!speaker.empty()) line += std::string(speaker) + ": ";
  line += text;
  // The same line again only keeps it up longer.
  for (Line& l : lines_) {
    // The arrow is part of the compared text, so the same sound from another side makes a line of
    // its own. A repeated line keeps its place in the list.
    if (l.text == line) {
      l.until = world_.time().unscaledTime + kSeconds;
      return;
    }
  }
  lines_.push_back({std::move(line), world_.time().unscaledTime + kSeconds});
  // Goes by place in the list, not by time left: the first line gives way even if it was just
  // renewed.
  if (lines_.size() > kMaxLines) lines_.erase(lines_.begin());
  dirty_ = true;
}

void Captions::post(const LocalisedMessage& speaker, const LocalisedMessage& text, std::optional<Vec3> from) {
  post(speaker.english().empty() ? std::string() : speaker.resolve(), text.resolve(), from);
}

std::vector<std::string> Captions::shown() const {
  std::vector<std::string> out;
  // Lines are still kept and run out while captions are off; they are only not reported.
  if (world_.system<GameSettings>().get(GameSettings::Setting::Captions) == 0) return out;
  for (const Line& l : lines_) out.push_back(l.text);
  return out;
}

// Compares directions on the ground plane only, so a sound on another floor is judged by where it
// lies around the listener. Behind is tested first: at 45 degrees behind to the right, ahead is
// about -0.707 and the arrow points down, not right. Sideways starts about 20 degrees off straight
// ahead; nearer than that, or within half a unit, there is no arrow.
std::string Captions::direction(Vec3 from) const {
  const AudioListener* ears = world_.system<AudioSystem>().activeListener();
  if (!ears) return {};
  const Transform& t = ears->transform();
  Vec3 to = from - t.position();
  to.y = 0;
  if (glm::length(to) < 0.5f) return {};
  to = glm::normalize(to);
  Vec3 fwd = t.forward(), right = t.right();
  fwd.y = right.y = 0;
  const float ahead = glm::dot(to, glm::normalize(fwd));
  const float side = glm::dot(to, glm::normalize(right));
  if (ahead < -0.7f) return "↓ ";  // behind
  if (side > 0.35f) return "→ ";
  if (side < -0.35f) return "← ";
  return {};
}

// Built at the first caption and kept across scene loads. When the object is gone the Ref is empty
// and a new panel is made. draw() finds the parts by position, so row i must stay child i and the
// label child 0 of its row.
GameObject& Captions::panel() {
  if (GameObject* p = panel_.get()) return *p;
  GameObject& p = world_.createObject("Captions");
  p.keepAcrossLoads();
  p.addComponent<RectTransform>();
  p.addComponent<Canvas>().sortingOrder = 900;
  auto& scaler = p.addComponent<CanvasScaler>();
  scaler.uiScaleMode = UiScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = Vec2(1280, 720);
  scaler.matchWidthOrHeight = 0.5f;
  for (size_t i = 0; i < kMaxLines; ++i) {
    GameObject& row = world_.createObject("Line" + std::to_string(i));
    row.transform().setParent(&p.transform());
    auto& r = row.addComponent<RectTransform>();
    r.anchorMin = r.anchorMax = Vec2(0.5f, 1.0f);
    r.pivot = Vec2(0.5f, 1.0f);
    auto& back = row.addComponent<Image>();
    back.color = Color{0, 0, 0, 0.6f};
    back.raycastTarget = false;
    GameObject& label = world_.createObject("Text");
    label.transform().setParent(&row.transform());
    auto& fill = label.addComponent<RectTransform>();  // fills the row
    fill.anchorMin = Vec2(0, 0);
    fill.anchorMax = Vec2(1, 1);
    fill.sizeDelta = Vec2(-16, 0);
    auto& text = label.addComponent<Text>();
    text.alignment = TextAnchor::MiddleCenter;
    text.raycastTarget = false;
  }
  panel_ = Ref<GameObject>(&p);
  return p;
}

void Captions::afterUpdate() {
  // Unscaled time lets lines run out while the game is paused.
  const double now = world_.time().unscaledTime;
  const size_t before = lines_.size();
  std::erase_if(lines_, [now](const Line& l) { return l.until <= now; });
  if (lines_.size() != before) dirty_ = true;
  const bool on = world_.system<GameSettings>().get(GameSettings::Setting::Captions) != 0;
  if (!on || lines_.empty()) {
    if (GameObject* p = panel_.get()) p->setActive(false);
    return;
  }
  draw();
}

void Captions::draw() {
  GameObject& p = panel();
  p.setActive(true);
  // The clamp keeps a stored size outside 0 to 2 from reading past the table.
  const int size = kFontSizes[std::clamp(
      static_cast<int>(world_.system<GameSettings>().get(GameSettings::Setting::CaptionSize)), 0, 2)];
  const float rowHeight = static_cast<float>(size) * 1.5f;
  for (size_t i = 0; i < kMaxLines && i < static_cast<size_t>(p.transform().childCount()); ++i) {
    GameObject& row = p.transform().child(static_cast<int>(i))->gameObject();
    const bool used = i < lines_.size();
    row.setActive(used);
    if (!used) continue;
    auto* r = row.getComponent<RectTransform>();
    // Newest at the bottom, a little above the edge, clear of the touch buttons' middle.
    const float fromBottom = 110.0f + rowHeight * static_cast<float>(lines_.size() - 1 - i);
    r->anchoredPosition = Vec2(0, -fromBottom);
    // The width is estimated from the character count, not measured: 20 characters at size 26 give
    // 40 + 15.6 * 20 = 352. From 68 characters on the 1100 limit holds.
    r->sizeDelta = Vec2(std::min(1100.0f, 40.0f + 0.6f * static_cast<float>(size) * static_cast<float>(codePoints(lines_[i].text))), rowHeight);
    auto* text = row.transform().child(0)->gameObject().getComponent<Text>();
    text->text = lines_[i].text;
    text->fontSize = size;
  }
  dirty_ = false;
}

}  // namespace ah
