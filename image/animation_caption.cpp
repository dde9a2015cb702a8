#include "image/animation_caption.h"

#include <cstdlib>

namespace {
// The caption text shared by image animations (a heap text; null until an animation sets it).
void* gpAnimationCaption = nullptr;
}  // namespace

void FreeAnimationCaptionText() {
    std::free(gpAnimationCaption);
    gpAnimationCaption = nullptr;
}
