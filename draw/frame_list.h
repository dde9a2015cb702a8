// CFrameList: the frames of a frame picture, in order, and which of them is current. Made with
// one reference for the caller; each frame in it holds one reference of the list.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class CPicture;
class CPictureFrame;

class CFrameList {
public:
    // `owner` (not referenced: it owns the list) makes the list's new frames.
    explicit CFrameList(CPicture* owner) : m_pOwner(owner) {}
    CFrameList(const CFrameList&) = delete;
    CFrameList& operator=(const CFrameList&) = delete;

    virtual int32_t AddRef();
    virtual int32_t Release();
    virtual void AddFrame(CPictureFrame* frame);  // null ignored; the frame is referenced
    virtual void SetCurrentIndex(int32_t index);  // ignored unless 0 <= index < count
    virtual int32_t nGetCount() { return static_cast<int32_t>(m_frames.size()); }
    virtual CPictureFrame* pGetCurrent();  // no reference added; null when out of range
    virtual bool bIsFirst() { return m_nCurrent == 0; }
    virtual bool bIsLast() { return m_nCurrent >= nGetCount() - 1; }
    virtual int32_t nGetCurrentIndex() { return m_nCurrent; }
    virtual CPictureFrame* pNewFrame();  // the owner picture's
    // A word a save keeps between the pages of one frame list (pointer-sized).
    virtual intptr_t nGetValue() { return m_nValue; }
    virtual void SetValue(intptr_t value) { m_nValue = value; }

    // The frame at `index` (no reference added), null when out of range.
    CPictureFrame* pGetFrame(int32_t index);

protected:
    virtual ~CFrameList();

private:
    std::atomic<int32_t> m_nReferences{1};
    std::vector<CPictureFrame*> m_frames;
    int32_t m_nCurrent = 0;
    intptr_t m_nValue = 0;
    CPicture* m_pOwner;
};
