// The PDF component's memory load over arbitrary bytes: poppler parses, then every page the
// document has (up to a few) is selected and, when small, rendered.
#include <cstddef>
#include <cstdint>

#include "host/components/pdf_utils.h"
#include "vm/protocol/pdf_component.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static IPdfUtils* const utils = qxhost::NewPdfUtils();
    IPdfPicture* picture = utils->pNewPdfPicture(0);
    if (picture->bLoadFromMemory(data, size)) {
        const int32_t pages = picture->nGetPageCount();
        for (int32_t page = 0; page < pages && page < 4; ++page) {
            if (!picture->bSelectPage(page)) continue;
            // Big pages are valid but only slow the search down.
            if (static_cast<int64_t>(picture->nGetWidth()) * picture->nGetHeight() > 1 << 20)
                continue;
            STPdfPixels pixels{};
            if (picture->bLockPixels(&pixels)) {
                volatile uint8_t sink = pixels.pBits[0];
                (void)sink;
            }
        }
    }
    picture->Release();
    return 0;
}
