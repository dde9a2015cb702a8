// CExternalImageLibrary: what the image-library exports hand out as code 1. One object of
// three parts: the outer component-proxy interface, the image-library manager embedded in
// place (whose AddRef and Release count here), and the count. The count records users but
// never frees the object: only the last ExternalTermLibrary destroys it.
#pragma once

#include <atomic>
#include <cstdint>

#include "image/library/image_library.h"
#include "image/library/image_library_proxy.h"

class CExternalImageLibrary final : public IImageLibraryProxy, private IImageLibraryOwner {
public:
    // TIFF and SWF (0x20080) disabled, every other format enabled, GDI+ codecs off, count 0.
    CExternalImageLibrary();
    ~CExternalImageLibrary();

    int32_t nGetProtocol() override { return 2; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override;
    // Slot 6: one user less (the count after the decrement); the object stays.
    void Release() override { ReleaseOwner(); }
    // Slot 7: the manager, after the count was raised.
    CImageLibrary* pGetImageLibrary() override;

    int32_t nGetCount() const { return m_nCount.load(); }
    CImageLibrary& rGetLibrary() { return m_library; }
    int32_t AddRefInner() { return AddRefOwner(); }

private:
    int32_t AddRefOwner() override { return m_nCount.fetch_add(1) + 1; }
    int32_t ReleaseOwner() override { return m_nCount.fetch_sub(1) - 1; }

    CImageLibrary m_library;
    std::atomic<int32_t> m_nCount{0};
};
