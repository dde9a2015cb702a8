// What the Image's properties read and write.
#include <memory>
#include <new>

#include "component/image_type/zep_image_type.h"
#include "draw/picture.h"
#include "foundation/data_source.h"
#include "foundation/drawing_errors.h"
#include "foundation/module_def.h"
#include "foundation/xerror.h"
#include "vm/vm_value.h"

namespace {

CPicture* pReportNoPicture(CXError* error) {
    if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNoImage);
    return nullptr;
}

}  // namespace

bool CZEPImage::bHasContent() {
    // Not a plain query: an image with a usable requested size gets its context here, and that
    // blank context counts as content.
    if (!m_picture && !m_context) EnsureContext(nullptr);
    return m_picture || m_context;
}

int32_t CZEPImage::nGetPictureHeight(CXError* error) {
    // A held picture is measured directly, which leaves a pixel lock in place and does not renew a
    // stale snapshot. Without one, GetPicture may build a context from the requested size.
    CPicture* picture = m_picture ? m_picture.Get() : GetPicture();
    if (picture == nullptr) pReportNoPicture(error);
    return picture != nullptr ? picture->nGetHeight() : -1;
}

int32_t CZEPImage::nGetPictureWidth(CXError* error) {
    CPicture* picture = m_picture ? m_picture.Get() : GetPicture();
    if (picture == nullptr) pReportNoPicture(error);
    return picture != nullptr ? picture->nGetWidth() : -1;
}

void CZEPImage::SetRequestedHeight(int32_t height, CXError* error) {
    // The other side keeps its current value. On an empty image a width of 200 gives 200 by -1 and
    // no context; a height of 100 set next completes the size and builds a context of 200 by 100.
    SetRequestedSize(m_nWidth, height, error);
}

void CZEPImage::SetRequestedWidth(int32_t width, CXError* error) {
    SetRequestedSize(width, m_nHeight, error);
}

void CZEPImage::SetRequestedSize(int32_t width, int32_t height, CXError* error) {
    // -1 means "none"; other negative sizes are refused and the old size kept.
    if (!bIsRequestableSize(width) || !bIsRequestableSize(height)) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorSurfaceNotMade, width, height);
        return;
    }
    m_nWidth = width;
    m_nHeight = height;
    // Existing content is repainted into the new context. A zero side also gets here:
    // EnsureContext then drops the content and makes no context.
    if (width != -1 && height != -1) EnsureContext(error);
}

int32_t CZEPImage::nGetBitsPerPixel(CXError* error) {
    CPicture* picture = GetPicture();
    if (picture == nullptr) {
        pReportNoPicture(error);
        return -1;
    }
    return picture->nGetBitsPerPixel(0);
}

bool CZEPImage::bHasAlpha(CXError* error) {
    CPicture* picture = GetPicture();
    if (picture == nullptr) {
        pReportNoPicture(error);
        return false;
    }
    // Both must hold: a paletted picture with a transparent entry still answers false.
    return picture->bHasTransparency() && picture->nGetBitsPerPixel(0) > 31;
}

CZEPCouleur* CZEPImage::pGetBackgroundAddRef() {
    if (m_pBackground != nullptr) m_pBackground->AddRef();
    return m_pBackground;
}

CXDataSource* CZEPImage::pNewDataSource() {
    auto source = std::unique_ptr<CXDataSource>(new (std::nothrow) CXDataSource());
    if (!source) return nullptr;
    // This reference is the caller's. The record holds only a link to the image; the bytes are
    // produced by bSaveToBuffer when bFillData is called.
    source->AddRef();
    source->SetSource(&m_sourceLink);
    return source.release();
}

void CZEPImage::LoadFromDataSource(CXDataSource* source, CXError* error) {
    if (source == nullptr) return;
    CVMValue value;
    value.SetObjectRef(source);
    // The result is not needed, since bLoad sets the error on each failure. Sizes of -1 stand for
    // the picture's own size.
    bLoad(m_pOwner, value, 0, -1, -1, error);
}

// ---- The data-source link ----

int32_t CImageDataSourceLink::AddRef() {
    return m_pImage->AddRef();
}

int32_t CImageDataSourceLink::Release() {
    return m_pImage->Release();
}

bool CImageDataSourceLink::bFillData(CXBlob& out) {
    return m_pImage->bSaveToBuffer(&out) != FALSE;
}
