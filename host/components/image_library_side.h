// The runtime components' hold on the loaded module's image-library side: the components that
// use the module as their image library (the image controls among them) count one user with
// bExternalInitLibrary while they live and end it with ExternalTermLibrary. The last
// termination also deletes the module's link with the VM, so a host ends its hold only after
// it has stopped the module.
#pragma once

namespace qxhost {

class ImageLibrarySide {
public:
    ImageLibrarySide() = default;
    ImageLibrarySide(const ImageLibrarySide&) = delete;
    ImageLibrarySide& operator=(const ImageLibrarySide&) = delete;
    ~ImageLibrarySide() { End(); }

    // Counts one user on the module loaded into the process-wide VM (once per holder). False
    // when no module is loaded, it has no such export, or the initialisation fails.
    bool Begin();
    // Ends the hold, if any, on the module it was taken on.
    void End();
    bool Held() const { return held_; }

private:
    bool held_ = false;
};

}  // namespace qxhost
