// The VM's component registry: told when a module's image-library side starts and ends.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "vm/protocol/vm_services.h"

namespace qxhost {

struct RegistryEvent {
    enum Kind { kLibraryStart, kLibraryEnd } kind;
    int32_t composante;
    bool operator==(const RegistryEvent&) const = default;
};

class ComposanteRegistry final : public IVMComposanteRegistry {
public:
    void OnLibraryStart(int32_t composante) override;
    void OnLibraryEnd(int32_t composante) override;

    std::vector<RegistryEvent> Events() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<RegistryEvent> events_;
};

}  // namespace qxhost
