// CImageData: the root of the shared pixel-data blocks that images hold (the DIB data of
// raster images, the handles of metafile and GDI+ images). Reference counted with an atomic
// count that starts at 1; the last Release deletes the block. The operations keep their slot
// order: other modules call them through the table.
#pragma once

#include <atomic>
#include <cstdint>

class IImageFacade;

class CImageData {
public:
    CImageData(const CImageData&) = delete;
    CImageData& operator=(const CImageData&) = delete;

    virtual ~CImageData() = default;                           // 0
    virtual void Reserved1() {}                                // 1
    virtual IImageFacade* pGetInterface() { return nullptr; }  // 2: blocks hand out no facade
    virtual int32_t AddRef() {                                 // 3
        return m_nRefCount.fetch_add(1, std::memory_order_acq_rel) + 1;
    }
    virtual int32_t Release() {  // 4: the new count; at 0 the block is deleted
        const int32_t count = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0) delete this;
        return count;
    }
    virtual void Reserved5() {}                                 // 5
    virtual bool bEquals(const CImageData* other) const = 0;    // 6
    virtual int32_t nGetKind() const = 0;                       // 7: 1 DIB data
    virtual uint64_t nGetId() const { return 0; }               // 8: identity
    virtual CImageData* pDuplicate() const { return nullptr; }  // 9: a deep copy or null
    virtual int32_t Reserved10() { return 0; }
    virtual int32_t Reserved11() { return 0; }
    virtual int32_t Reserved12() { return 0; }
    virtual int32_t Reserved13() { return 0; }
    virtual int32_t Reserved14() { return 0; }
    virtual int32_t Reserved15() { return 0; }
    virtual int32_t Reserved16() { return 0; }
    virtual int32_t Reserved17() { return 0; }
    virtual int32_t Reserved18() { return 0; }

    int32_t nGetRefCount() const { return m_nRefCount.load(std::memory_order_acquire); }

protected:
    CImageData() = default;

private:
    std::atomic<int32_t> m_nRefCount{1};
};

// Kinds of data block.
inline constexpr int32_t kImageDataDib = 1;
