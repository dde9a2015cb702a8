/*
 * Splits a multi-page file into frames. GDI+ reads the stream once into a temporary picture, whose
 * pages are selected in turn, rendered to bitmaps and appended to the frame list. Saving takes the
 * frame's own picture back out, with a reference the caller must release.
 */
#include "image/pictures/gdiplus_frame_picture.h"

#include <memory>
#include <new>

#include "draw/frame_list.h"
#include "draw/picture_frame.h"
#include "image/pictures/gdiplus_picture.h"

bool CGdiplusFramePicture::bLoadFrames(CStreamHolder* stream, int32_t kind, CXError* error) {
    std::unique_ptr<CPicture, PictureRelease> pages(new (std::nothrow)
                                                        CGdiplusPicture(pGetOwner()));
    if (!pages) return false;
    pages->AddRef();
    if (!pages->bLoadFromStream(stream, kind, error)) return false;
    std::unique_ptr<CFrameList, void (*)(CFrameList*)> list(pGetFrameList(),
                                                            [](CFrameList* l) { l->Release(); });
    const int32_t count = pages->nGetPageCount();
    for (int32_t page = 0; page < count; ++page) {
        // The page count adds up the frames of every dimension, while selection uses the page
        // dimension alone, so an index GDI+ refuses is skipped instead of failing the load.
        if (!pages->bSelectPage(page)) continue;
        std::unique_ptr<CPictureFrame, void (*)(CPictureFrame*)> frame(
            pNewFrame(), [](CPictureFrame* f) { f->Release(); });
        if (!frame) continue;
        // Each page becomes a bitmap of its own: the frames outlive the file's image.
        std::unique_ptr<CPicture, PictureRelease> rendered(pages->pRenderToBitmap(0));
        frame->SetPicture(rendered.get());
        list->AddFrame(frame.get());
    }
    return true;
}

CPicture* CGdiplusFramePicture::pGetFramePictureForSave(CPictureFrame* frame) {
    CPicture* picture = frame != nullptr ? frame->pGetPicture() : nullptr;
    if (picture != nullptr) picture->AddRef();
    return picture;
}
