// CPictureFrame: one frame of a frame picture: its picture and the options it is saved with.
// Made with one reference for the caller.
#pragma once

#include <atomic>
#include <cstdint>

#include "draw/model/image_draw_params.h"

class CPicture;

class CPictureFrame {
public:
    CPictureFrame() = default;
    CPictureFrame(const CPictureFrame&) = delete;
    CPictureFrame& operator=(const CPictureFrame&) = delete;

    virtual int32_t AddRef();
    virtual int32_t Release();  // the new count; at 0 the frame deletes itself
    // The new picture is referenced, the old one released; null keeps none.
    virtual void SetPicture(CPicture* picture);
    virtual CPicture* pGetPicture() { return m_pPicture; }  // no reference added
    virtual void CopyOptions(const CImageDrawParams* options);
    virtual CImageDrawParams* pGetOptions() { return &m_options; }

protected:
    virtual ~CPictureFrame();

private:
    std::atomic<int32_t> m_nReferences{1};
    CPicture* m_pPicture = nullptr;
    CImageDrawParams m_options;
};
