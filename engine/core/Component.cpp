/*
 * Links a component to its object's world, which runs its sequences and frame phases. Hooks a
 * class does not override take it out of their phase on the first call, and switching a Behaviour
 * on or off is reported to the world.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace ah {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
const std::string& Component::typeName() const { return typeInfo().name; }

bool Component::isActiveAndEnabled() const {
  return alive() && owner_ && owner_->activeInHierarchy() && isEnabled();
}

// Any flag other than the three tested here selects the Gui phase, so pass only the four phase
// flags.
void Component::dropFrom(uint32_t flag) {
  flags_ |= flag;
  const PhaseList::Phase phase = flag == kNoUpdate       ? PhaseList::Update
                                 : flag == kNoLateUpdate ? PhaseList::LateUpdate
                                 : flag == kNoFixedUpdate ? PhaseList::FixedUpdate
                                                          : PhaseList::Gui;
  world().dropFromPhase(*this, phase);
}

void Component::onRenderImage(RenderTexture&, RenderTexture&) { flags_ |= kNoRenderImage; }

SequenceHandle Component::startSequence(Sequence sequence) {
  if (!owner_ || !owner_->activeInHierarchy() || !alive()) {
    Log::warningf("sequence not started: object \"{}\" is inactive", owner_ ? owner_->name() : "?");
    return {};
  }
  return world().sequences().start(*this, std::move(sequence));
}

void Component::stopSequence(const SequenceHandle& handle) { world().sequences().stop(handle); }
void Component::stopAllSequences() { world().sequences().stopAll(*this); }

// The world hears nothing while the owner is missing, staged or inactive; only the flag has
// changed then.
void Component::enabledChanged() {
  if (!owner_ || owner_->staged_ || !owner_->activeInHierarchy()) return;
  if (isEnabled()) {
    world().componentActivated(*this);
  } else {
    world().componentDeactivated(*this);
  }
}

// The flag must change before enabledChanged(), which reads isEnabled() to pick activation or
// deactivation. Setting the same value again does nothing.
void Behaviour::setEnabled(bool on) {
  if (on == enabled()) return;
  if (on) {
    flags_ &= ~kDisabled;
  } else {
    flags_ |= kDisabled;
  }
  enabledChanged();
}

AH_REFLECT(Behaviour) { t.property<bool>("enabled", &Behaviour::enabled, &Behaviour::setEnabled); }

}  // namespace ah
