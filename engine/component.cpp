/*
 * Connects a component to its object and the world: enabling is reported to the world, while
 * sequences and delayed calls go to the world's scheduler under this component, so they can be
 * stopped per component.
 */
#include "engine/component.h"

#include "engine/world.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform;
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Without an owner, or while the owner's serial_ is 0, only the flag changes and the world is
    // not told.
    if (!owner_ || !owner_->serial_) return;
    World::Get().OnComponentListed(*this);
    // While the owner is being built the world hears of the listing but not of the change.
    if (!owner_->building_) World::Get().OnComponentEnabledChanged(*this);
}

void Component::SetEnabledWhileBuilding(bool on) {
    enabled_ = on;
    if (owner_ && owner_->serial_) World::Get().OnComponentListed(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::StartSequence(Sequence seq) {
    World::Get().scheduler().StartSequence(*this, std::move(seq));
}
void Component::StopAllSequences() {
    World::Get().scheduler().StopSequences(*this);
}
void Component::ScheduleInvoke(std::function<void()> fn, float delay) {
    World::Get().scheduler().ScheduleInvoke(*this, std::move(fn), delay);
}
void Component::CancelInvokes() {
    World::Get().scheduler().CancelInvokes(*this);
}

}  // namespace eng
