/*
 * Handles one keypad key from release to feedback. start fills in the linked components, then each
 * release runs pressKey, which edits the shared display text or calls the keypad, plays a sound
 * and starts the press animation. The display text is the only record of the digits typed, so all
 * keys of a keypad must refer to the same one.
 */
#include "kits/horror/KeypadButton.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text3D.h"
#include "kits/horror/Keypad.h"

namespace ah {

AH_REFLECT(KeypadButton) {
  t.field(AH_FIELD(buttonTypeArray));
  t.field(AH_FIELD(buttonType));
  t.field(AH_FIELD(numPadInteractObj));
  t.field(AH_FIELD(aniToPlay));
  t.field(AH_FIELD(numPadTextMesh));
  t.field(AH_FIELD(buttonValueArray));
  t.field(AH_FIELD(buttonValue));
  t.field(AH_FIELD(maxLenghtCode));
  t.field(AH_FIELD(pressNumButtonSound));
  t.field(AH_FIELD(rightCodeSound));
  t.field(AH_FIELD(wrongCodeSound));
  t.field(AH_FIELD(buttonSprite));
  t.field(AH_FIELD(pressedSprite));
  t.field(AH_FIELD(releasedSprite));
  t.field(AH_FIELD(audioSourceComp));
  t.field(AH_FIELD(canPress));
  t.field(AH_FIELD(numPadInteractComp));
  t.field(AH_FIELD(animationComp));
  t.method("OnTouchDown", &KeypadButton::OnTouchDown);
  t.method("OnCustomMouseDown", &KeypadButton::OnCustomMouseDown);
  t.method("OnTouchUp", &KeypadButton::OnTouchUp);
  t.method("OnCustomMouseUp", &KeypadButton::OnCustomMouseUp);
  t.method("HandleButtonDown", &KeypadButton::HandleButtonDown);
  t.method("HandleButtonUp", &KeypadButton::HandleButtonUp);
}

void KeypadButton::start() {
  canPress = true;
  // An AudioSource on the key itself replaces an assigned one, whereas the other links are filled
  // only when empty.
  if (auto* source = getComponent<AudioSource>()) audioSourceComp = source;
  if (!numPadInteractComp && numPadInteractObj) {
    numPadInteractComp = numPadInteractObj->getComponent<Keypad>();
  }
  if (!animationComp) animationComp = getComponent<Animation>();
  // Must follow the keypad lookup above, because the display is taken from it.
  if (!numPadTextMesh && numPadInteractComp) numPadTextMesh = numPadInteractComp->display;
}

void KeypadButton::HandleButtonUp() { pressKey(); }

void KeypadButton::pressKey() {
  if (!canPress) return;
  Text3D* display = numPadTextMesh.get();
  switch (buttonType) {
    case Numeric: {
      // Without a display the digit is dropped silently, but the press animation still starts.
      if (!display) break;
      if (buttonValue < 0 || buttonValue >= int(buttonValueArray.size())) {
        Log::warningf("{}: keypad key value {} has no digit", gameObject().path(), buttonValue);
        break;
      }
      // With a limit of 4, "123" accepts "4", and a fifth digit is then left out.
      const std::string& digit = buttonValueArray[size_t(buttonValue)];
      // A full display takes no more digits, but the key still clicks.
      if (int(display->text.size() + digit.size()) <= maxLenghtCode) display->text += digit;
      play(pressNumButtonSound);
      break;
    }
    case Backspace:
      if (display && !display->text.empty()) display->text.pop_back();
      play(pressNumButtonSound);
      break;
    case Confirm: {
      // With no display, an empty string is checked.
      const std::string entered = display ? display->text : std::string();
      if (numPadInteractComp && numPadInteractComp->Check(entered)) {
        play(rightCodeSound);
      } else {
        play(wrongCodeSound);
        if (display) display->text.clear();
      }
      break;
    }
    case Exit:
      play(pressNumButtonSound);
      if (numPadInteractComp) numPadInteractComp->Exit();
      break;
    // An unknown type returns at once, skipping the animation that the other cases reach by break.
    default:
      return;
  }
  startSequence(WaitForAni());
}

void KeypadButton::play(const std::shared_ptr<AudioClip>& clip) {
  if (clip && audioSourceComp) audioSourceComp->playOneShot(clip);
}

Sequence KeypadButton::WaitForAni() {
  Animation* anim = animationComp.get();
  AnimationState* state = anim ? anim->state(aniToPlay) : nullptr;
  // With no such animation the key is never locked and can be pressed again at once.
  if (!state) co_return;
  canPress = false;
  // Rewinding makes a repeated press play from the beginning.
  anim->rewind(aniToPlay);
  anim->play(aniToPlay);
  // The lock lasts for the clip's length and affects this key only; the others stay usable.
  co_await wait(state->length());
  canPress = true;
}

}  // namespace ah
