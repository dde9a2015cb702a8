#include "host/components/image_library_side.h"

#include "host/vm/vm_host.h"

namespace qxhost {

bool ImageLibrarySide::Begin() {
    if (held_) return true;
    const ModuleExports& exports = Vm().Exports();
    if (exports.externalInitLibrary == nullptr || exports.externalTermLibrary == nullptr)
        return false;
    // The instance handle is kept only for the movie player, which this host does not have.
    held_ = exports.externalInitLibrary(nullptr) == 1;
    return held_;
}

void ImageLibrarySide::End() {
    if (!held_) return;
    held_ = false;
    if (const ExternalTermLibraryFn term = Vm().Exports().externalTermLibrary) term();
}

}  // namespace qxhost
