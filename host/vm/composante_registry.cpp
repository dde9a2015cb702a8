/*
 * Logs library start and end notices in arrival order under one mutex, which also covers reading
 * and clearing; Events returns a copy, so callers iterate without the lock.
 */
#include "host/vm/composante_registry.h"

namespace qxhost {

void ComposanteRegistry::OnLibraryStart(int32_t composante) {
    std::lock_guard lock(mutex_);
    events_.push_back({RegistryEvent::kLibraryStart, composante});
}

void ComposanteRegistry::OnLibraryEnd(int32_t composante) {
    std::lock_guard lock(mutex_);
    events_.push_back({RegistryEvent::kLibraryEnd, composante});
}

std::vector<RegistryEvent> ComposanteRegistry::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void ComposanteRegistry::Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

}  // namespace qxhost
