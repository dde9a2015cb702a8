/*
 * Keeps an ordered list of counted frames and a current index, and releases the frames when the
 * list's own last reference goes.
 */
#include "draw/frame_list.h"

#include "draw/picture.h"
#include "draw/picture_frame.h"

int32_t CFrameList::AddRef() {
    return m_nReferences.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int32_t CFrameList::Release() {
    const int32_t count = m_nReferences.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    return count;
}

void CFrameList::AddFrame(CPictureFrame* frame) {
    if (frame == nullptr) return;
    // A frame added twice is stored twice with two references, matching the destructor's one
    // release per entry.
    m_frames.push_back(frame);
    frame->AddRef();
}

void CFrameList::SetCurrentIndex(int32_t index) {
    if (index >= 0 && index < nGetCount()) m_nCurrent = index;
}

CPictureFrame* CFrameList::pGetCurrent() {
    // The index starts at 0 even in an empty list; the range check in pGetFrame then answers null.
    return pGetFrame(m_nCurrent);
}

CPictureFrame* CFrameList::pGetFrame(int32_t index) {
    if (index < 0 || index >= nGetCount()) return nullptr;
    return m_frames[static_cast<size_t>(index)];
}

CPictureFrame* CFrameList::pNewFrame() {
    return m_pOwner != nullptr ? m_pOwner->pNewFrame() : nullptr;
}

CFrameList::~CFrameList() {
    for (CPictureFrame* frame : m_frames)
        frame->Release();
}
