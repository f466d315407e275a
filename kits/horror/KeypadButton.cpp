#include "kits/horror/KeypadButton.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text3D.h"
#include "kits/horror/Keypad.h"

namespace ah {

void KeypadButton::reflect(TypeBuilder<KeypadButton>& t) {
  t.field("buttonTypeArray", &KeypadButton::buttonTypeArray);
  t.field("buttonType", &KeypadButton::buttonType);
  t.field("numPadInteractObj", &KeypadButton::numPadInteractObj);
  t.field("aniToPlay", &KeypadButton::aniToPlay);
  t.field("numPadTextMesh", &KeypadButton::numPadTextMesh);
  t.field("buttonValueArray", &KeypadButton::buttonValueArray);
  t.field("buttonValue", &KeypadButton::buttonValue);
  t.field("maxLenghtCode", &KeypadButton::maxLenghtCode);
  t.field("pressNumButtonSound", &KeypadButton::pressNumButtonSound);
  t.field("rightCodeSound", &KeypadButton::rightCodeSound);
  t.field("wrongCodeSound", &KeypadButton::wrongCodeSound);
  t.field("buttonSprite", &KeypadButton::buttonSprite);
  t.field("pressedSprite", &KeypadButton::pressedSprite);
  t.field("releasedSprite", &KeypadButton::releasedSprite);
  t.field("audioSourceComp", &KeypadButton::audioSourceComp);
  t.field("canPress", &KeypadButton::canPress);
  t.field("numPadInteractComp", &KeypadButton::numPadInteractComp);
  t.field("animationComp", &KeypadButton::animationComp);
  t.method("OnTouchDown", &KeypadButton::OnTouchDown);
  t.method("OnCustomMouseDown", &KeypadButton::OnCustomMouseDown);
  t.method("OnTouchUp", &KeypadButton::OnTouchUp);
  t.method("OnCustomMouseUp", &KeypadButton::OnCustomMouseUp);
  t.method("HandleButtonDown", &KeypadButton::HandleButtonDown);
  t.method("HandleButtonUp", &KeypadButton::HandleButtonUp);
}
AH_REGISTER_COMPONENT(KeypadButton);

void KeypadButton::start() {
  canPress = true;
  if (auto* source = getComponent<AudioSource>()) audioSourceComp = source;
  if (!numPadInteractComp && numPadInteractObj) {
    numPadInteractComp = numPadInteractObj->getComponent<Keypad>();
  }
  if (!animationComp) animationComp = getComponent<Animation>();
  if (!numPadTextMesh && numPadInteractComp) numPadTextMesh = numPadInteractComp->display;
}

void KeypadButton::HandleButtonUp() { pressKey(); }

void KeypadButton::pressKey() {
  if (!canPress) return;
  Text3D* display = numPadTextMesh.get();
  switch (buttonType) {
    case Numeric: {
      if (!display) break;
      if (buttonValue < 0 || buttonValue >= int(buttonValueArray.size())) {
        Log::warningf("{}: keypad key value {} has no digit", gameObject().path(), buttonValue);
        break;
      }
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
  if (!state) co_return;
  canPress = false;
  anim->rewind(aniToPlay);
  anim->play(aniToPlay);
  co_await wait(state->length());
  canPress = true;
}

}  // namespace ah
