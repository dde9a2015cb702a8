/*
 * Finds whether the current frame starts or ends the saved pages by searching the frames on one
 * side of it for a picture; the current frame itself isn't examined.
 */
#include "image/pictures/frame_pages.h"

#include <cstdint>

#include "draw/frame_list.h"
#include "draw/picture_frame.h"

namespace {

// Whether a frame between `from` and `to` (both included) has a picture.
bool bAnyFramePictureIn(CFrameList& list, int32_t from, int32_t to) {
    for (int32_t index = from; index <= to; ++index) {
        CPictureFrame* frame = list.pGetFrame(index);
        if (frame != nullptr && frame->pGetPicture() != nullptr) return true;
    }
    return false;
}

}  // namespace

bool bIsFirstSavedPage(CFrameList& list) {
    // At index 0 the range is 0 to -1, so nothing is searched and the answer is true.
    return !bAnyFramePictureIn(list, 0, list.nGetCurrentIndex() - 1);
}

bool bIsLastSavedPage(CFrameList& list) {
    return !bAnyFramePictureIn(list, list.nGetCurrentIndex() + 1, list.nGetCount() - 1);
}
