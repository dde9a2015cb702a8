// The runtime's PDF component "PDFUtils" as the picture proxy sees it: an object asked of the
// VM's services object with (2, 37, 1, 1, "PDFUtils", 61, 0) that makes PDF pictures. Slot
// order is binding. The component object shares the proxy protocol (slot 6 releases it).
//
// Its pictures keep the relative slot order of the module's picture family (reference count,
// file load, size, pages, memory load, pixel lock, drawing) for the operations a PDF page
// serves; the module wraps each in a picture of its own, so this header is all the host sees.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"
#include "vm/protocol/vm_services.h"

inline constexpr int32_t kPdfUtilsCode = 2;
inline constexpr int32_t kPdfUtilsKind = 37;
inline constexpr WCHAR kPdfUtilsName[] = u"PDFUtils";

// Pages are measured at 96 dpi; a page larger than this many pixels does not load.
inline constexpr int64_t kPdfMaxPagePixels = 100'000'000;

// Pixels of the selected page: 32-bit BGRA, alpha premultiplied, top row first.
struct STPdfPixels {
    uint8_t* pBits;
    int32_t nWidth;
    int32_t nHeight;
    int32_t nStride;
};

class IPdfPicture {
public:
    virtual int32_t AddRef() = 0;   // 0: the new count
    virtual int32_t Release() = 0;  // 1: the new count; freed at 0
    // 2: loads the document of the named file (UTF-16 path); false for anything poppler
    // refuses. A load replaces the previous document and selects page 0.
    virtual bool bLoadFromFile(LPCWSTR name) = 0;
    virtual int32_t nGetWidth() = 0;        // 3: the selected page at 96 dpi, 0 when empty
    virtual int32_t nGetHeight() = 0;       // 4
    virtual int32_t nGetPageCount() = 0;    // 5: 1 when empty
    virtual int32_t nGetCurrentPage() = 0;  // 6
    // 7: false for an index out of range (the selection stays).
    virtual bool bSelectPage(int32_t page) = 0;
    // 8: the bytes of a whole document (copied).
    virtual bool bLoadFromMemory(const void* data, size_t size) = 0;
    // 9: the selected page rendered at 96 dpi on white, valid until the next selection, load
    // or release; false when empty.
    virtual bool bLockPixels(STPdfPixels* out) = 0;
    // 10: renders the selected page scaled to the whole of the given BGRA pixels (premultiplied,
    // top row first) on white.
    virtual bool bDrawPage(uint8_t* bits, int32_t width, int32_t height, int32_t stride) = 0;

protected:
    ~IPdfPicture() = default;
};

class IPdfUtils : public IComposanteProxy {
public:
    // 7: 0 before every search of the picture proxy, 1 after it.
    virtual void SetSearchState(int32_t state) = 0;
    // 8: a new empty picture with one reference, or null.
    virtual IPdfPicture* pNewPdfPicture(int32_t reserved) = 0;

protected:
    ~IPdfUtils() = default;
};
