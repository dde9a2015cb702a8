/*
 * Counts references to a frame atomically and holds one reference on its picture, given back when
 * the picture is replaced or the frame ends.
 */
#include "draw/picture_frame.h"

#include "draw/picture.h"

int32_t CPictureFrame::AddRef() {
    return m_nReferences.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int32_t CPictureFrame::Release() {
    const int32_t count = m_nReferences.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    return count;
}

void CPictureFrame::SetPicture(CPicture* picture) {
    // Referencing first keeps the picture alive when it is the one already held.
    if (picture != nullptr) picture->AddRef();
    if (m_pPicture != nullptr) m_pPicture->Release();
    m_pPicture = picture;
}

void CPictureFrame::CopyOptions(const CImageDrawParams* options) {
    if (options != nullptr) m_options.Assign(*options);
}

CPictureFrame::~CPictureFrame() {
    if (m_pPicture != nullptr) m_pPicture->Release();
}
