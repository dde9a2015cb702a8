// Icon files read as frames: each frame's save options and picture are made from the bytes,
// then every frame is written again as one icon.
#include <cstddef>
#include <cstdint>

#include "draw/model/image_draw_params.h"
#include "foundation/mem_block.h"
#include "image/pictures/library_frame_picture.h"
#include "image/pictures/save_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CLibraryFramePicture* icon = new CLibraryFramePicture(nullptr);
    icon->AddRef();
    const STMemoryBytes bytes{data, size};
    if (icon->bLoadFromMemory(&bytes, 0, nullptr)) {
        for (int32_t page = 0; page < icon->nGetPageCount(); ++page) {
            icon->bSelectPage(page);
            icon->nGetWidth();
            icon->nGetHeight();
        }
        CImageDrawParams options;
        SetSaveFormat(options, kSaveFormatIco);
        CMemBlock out;
        icon->bSaveToMemory(&out, &options, nullptr);
    }
    icon->Release();
    return 0;
}
