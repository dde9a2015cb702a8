// CFramePicture: a picture made of frames (the images of an icon file, the pages of a
// multi-page file), each a picture of its own with its own save options. It is a picture proxy
// whose forwarded operations go to the current frame's picture; page operations address the
// frame list. The concrete classes decide how frames are loaded and prepared for saving.
#pragma once

#include <cstdint>

#include "image/pictures/picture_proxy.h"

class CFramePicture : public CPictureProxy {
public:
    explicit CFramePicture(CImageLibrary* owner);

    // Written complete or not at all: a failed save leaves an existing file as it was.
    bool bSaveToFile(LPCWSTR name, const CImageDrawParams* options, CXError* error) override;
    bool bSaveToDataBlock(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                          CXError* error) override;
    bool bSaveToStream(CStreamHolder* stream, const CImageDrawParams* options,
                       CXError* error) override;
    bool bSaveRendered(CStreamHolder* stream, const CImageDrawParams* options, CDrawParams* params,
                       const SIZE* size, const CDblRect* clip) override;
    bool bLoadFromFile(LPCWSTR name, int32_t mode, CXError* error) override;
    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;
    bool bLoadFromContainer(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                            CXError* error) override;
    int32_t nGetPageCount() override;
    int32_t nGetCurrentPage() override;
    bool bSelectPage(int32_t page) override;  // true
    bool bSaveToMemory(CMemBlock* block, const CImageDrawParams* options, CXError* error) override;
    bool bLoadFromMemory(const STMemoryBytes* bytes, int32_t flag, CXError* error) override;
    bool bLoadFromResource(HINSTANCE module, LPCWSTR name, LPCWSTR type, CXError* error) override;
    bool bLoadFromLoader(IVMLoader* loader, LPCWSTR name, int32_t mode, CXError* error) override;
    bool bLoadFromDataSource(IVMLoader* loader, CXDataSource* source, CXError* error) override;
    CFrameList* pGetFrameList() override;  // a reference added
    bool bSetPixels(const void*, int32_t, const SIZE*, int32_t, int32_t, CXError*) override {
        return false;
    }
    CPictureFrame* pNewFrame() override;
    CPicture* pGetForwardTarget() override;

    // Appends the frames the stream holds (loads never empty the list first).
    virtual bool bLoadFrames(CStreamHolder* stream, int32_t kind, CXError* error) = 0;
    // ICO and TIFF: every frame with a picture saved in turn through the frame list, so the
    // pictures see the first and the last page; true when every save succeeded and at least
    // one frame was saved. Other formats: the current frame's picture with the caller's
    // options.
    bool SaveFramesToStream(CStreamHolder* stream, const CImageDrawParams* options, CXError* error);
    // The picture that saves the frame, with one reference, or null.
    virtual CPicture* pGetFramePictureForSave(CPictureFrame* frame) = 0;

protected:
    ~CFramePicture() override;

private:
    CFrameList* m_pFrames;
};
