/*
 * A picture made of a list of frames, each of which may hold a picture of its own. Saving to a
 * file or stream ends in SaveFramesToStream, which writes either the current frame alone or, for
 * ICO and TIFF, every frame that has a picture. Loading from a file goes through bLoadFromStream
 * to bLoadFrames, while containers and resources are first reduced to a pointer and size for
 * bLoadFromMemory. The frame list is reference counted and shared with callers, and its current
 * index decides which frame single-page operations use.
 */
#include "image/pictures/frame_picture.h"

#include <memory>
#include <vector>

#include "draw/frame_list.h"
#include "draw/model/image_draw_params.h"
#include "draw/picture_frame.h"
#include "foundation/data_container.h"
#include "foundation/replacing_file.h"
#include "foundation/stream_holder.h"
#include "image/pictures/save_options.h"
#include "platform/win32/files.h"
#include "platform/win32/resources.h"

namespace {

constexpr int32_t kSourceFile = 0;

}  // namespace

CFramePicture::CFramePicture(CImageLibrary* owner)
    : CPictureProxy(owner), m_pFrames(new CFrameList(this)) {}

CFramePicture::~CFramePicture() {
    // The frames go before the proxy's own state.
    m_pFrames->Release();
}

bool CFramePicture::bSaveToFile(LPCWSTR name, const CImageDrawParams* options, CXError* error) {
    if (name == nullptr) return false;
    // Only the format is taken over from the caller's options; other settings, such as a quality
    // value, keep their defaults in a file save.
    CImageDrawParams fresh;
    if (options != nullptr) SetSaveFormat(fresh, nGetSaveFormat(*options));
    CReplacingFile file;
    if (!file.bOpen(name, error)) return false;
    // A failed save returns before bCommit, which runs only once the whole stream has been
    // written.
    if (!bSaveToStream(file.pGetStream(), &fresh, error)) return false;
    return file.bCommit(error);
}

bool CFramePicture::bSaveToDataBlock(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                                     CXError* error) {
    // The CPicture:: qualifier makes this a direct call to that class's version; without it the
    // method would call itself. The other forwarding methods here rely on the same thing.
    return CPicture::bSaveToDataBlock(container, name1, name2, error);
}

bool CFramePicture::bSaveToStream(CStreamHolder* stream, const CImageDrawParams* options,
                                  CXError* error) {
    return SaveFramesToStream(stream, options, error);
}

bool CFramePicture::bSaveRendered(CStreamHolder* stream, const CImageDrawParams* options,
                                  CDrawParams* params, const SIZE* size, const CDblRect* clip) {
    return CPicture::bSaveRendered(stream, options, params, size, clip);
}

// The unnamed number is ignored: the stream is always loaded with kind 0.
bool CFramePicture::bLoadFromFile(LPCWSTR name, int32_t, CXError* error) {
    CStreamHolder file;
    if (name == nullptr ||
        !file.bOpen(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, nullptr)) {
        return false;
    }
    return bLoadFromStream(&file, kSourceFile, error);
}

bool CFramePicture::bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) {
    return stream != nullptr && bLoadFrames(stream, kind, error);
}

bool CFramePicture::bLoadFromContainer(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                                       CXError* error) {
    if (container == nullptr) return false;
    const void* data = nullptr;
    uint32_t size = 0;
    if (!container->ReadBlock(name1, name2, &data, &size)) return false;
    // Only the pointer and size are passed on; the block isn't copied here.
    const STMemoryBytes bytes{data, size};
    return bLoadFromMemory(&bytes, 0, error);
}

int32_t CFramePicture::nGetPageCount() {
    return m_pFrames->nGetCount();
}

int32_t CFramePicture::nGetCurrentPage() {
    return m_pFrames->nGetCurrentIndex();
}

bool CFramePicture::bSelectPage(int32_t page) {
    m_pFrames->SetCurrentIndex(page);
    return true;
}

bool CFramePicture::bSaveToMemory(CMemBlock* block, const CImageDrawParams* options,
                                  CXError* error) {
    return CPicture::bSaveToMemory(block, options, error);
}

bool CFramePicture::bLoadFromMemory(const STMemoryBytes* bytes, int32_t flag, CXError* error) {
    return CPicture::bLoadFromMemory(bytes, flag, error);
}

bool CFramePicture::bLoadFromResource(HINSTANCE module, LPCWSTR name, LPCWSTR type,
                                      CXError* error) {
    HRSRC resource = FindResourceW(module, name, type);
    if (resource == nullptr) return false;
    HGLOBAL loaded = LoadResource(module, resource);
    // Memory from LockResource belongs to the loaded module, so there is nothing to free after the
    // load.
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) return false;
    const STMemoryBytes bytes{data, SizeofResource(module, resource)};
    return bLoadFromMemory(&bytes, 0, error);
}

bool CFramePicture::bLoadFromLoader(IVMLoader* loader, LPCWSTR name, int32_t mode, CXError* error) {
    return CPicture::bLoadFromLoader(loader, name, mode, error);
}

bool CFramePicture::bLoadFromDataSource(IVMLoader* loader, CXDataSource* source, CXError* error) {
    return CPicture::bLoadFromDataSource(loader, source, error);
}

// The caller gets a reference of its own and has to release it.
CFrameList* CFramePicture::pGetFrameList() {
    m_pFrames->AddRef();
    return m_pFrames;
}

CPictureFrame* CFramePicture::pNewFrame() {
    return new (std::nothrow) CPictureFrame();
}

// Without a current frame, or with one that has no picture, the answer is null. No reference is
// added here, unlike in pGetFrameList.
CPicture* CFramePicture::pGetForwardTarget() {
    CPictureFrame* frame = m_pFrames->pGetCurrent();
    return frame != nullptr ? frame->pGetPicture() : nullptr;
}

bool CFramePicture::SaveFramesToStream(CStreamHolder* stream, const CImageDrawParams* options,
                                       CXError* error) {
    if (stream == nullptr) return false;
    // A private copy, because the frame list is put into it further down and the caller's options
    // are const. Null options leave the defaults, which then also decide the format.
    CImageDrawParams chosen;
    if (options != nullptr) chosen.Assign(*options);
    const int32_t format = nGetSaveFormat(chosen);
    // Formats other than ICO and TIFF take one page: the current frame is saved with the caller's
    // options as given, and a frame without a picture makes the save fail.
    if (format != kSaveFormatIco && format != kSaveFormatTiff) {
        CPictureFrame* frame = m_pFrames->pGetCurrent();
        if (frame == nullptr) return false;
        std::unique_ptr<CPicture, PictureRelease> picture(pGetFramePictureForSave(frame));
        return picture && picture->bSaveToStream(stream, options, error);
    }
    // Every picture is prepared before the first page, so the pages saved are exactly the
    // frames that have a picture and the last of them always ends the save.
    std::vector<std::unique_ptr<CPicture, PictureRelease>> pictures;
    bool saved = false;
    for (int32_t index = 0; index < m_pFrames->nGetCount(); ++index) {
        CPictureFrame* frame = m_pFrames->pGetFrame(index);
        // An empty entry is added even for a frame without a picture, so that positions match
        // frame indices. With a picture in frames 0 and 2 only, the vector holds a picture, null
        // and a picture.
        pictures.emplace_back(nullptr);
        if (frame == nullptr || frame->pGetPicture() == nullptr) continue;
        pictures.back().reset(pGetFramePictureForSave(frame));
        // Nothing has been written yet, so a failure here leaves the stream untouched.
        if (!pictures.back()) return false;
        saved = true;
    }
    // An empty list writes nothing: answering true would leave an empty file behind.
    if (!saved) return false;
    // This reference is held until the last page is written, as the options carry the list into
    // each page's save.
    m_pFrames->AddRef();
    chosen.pFrameList = m_pFrames;
    bool all = true;
    for (int32_t index = 0; index < m_pFrames->nGetCount(); ++index) {
        if (!pictures[static_cast<size_t>(index)]) continue;
        // The page being saved has to be the current one before its save starts, since the first
        // and last page are judged from the list's current index.
        m_pFrames->SetCurrentIndex(index);
        // The save stands left of && so that it runs even after an earlier page failed; the other
        // way round, the remaining pages would be skipped. One failure still makes the result
        // false.
        all = pictures[static_cast<size_t>(index)]->bSaveToStream(stream, &chosen, error) && all;
    }
    m_pFrames->Release();
    return all;
}
