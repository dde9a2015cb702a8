// CImageSecondEx: the second IVMObjectEx of an Image. It answers as the first one does, and its
// slot 42 hands out the image's values by number (IVMIndexed) with a reference added.
#pragma once

#include <cstdint>

#include "vm/protocol/vm_object.h"

class CZEPImage;

class CImageSecondEx final : public IVMObjectEx {
public:
    explicit CImageSecondEx(CZEPImage* image) : m_pImage(image) {}
    CImageSecondEx(const CImageSecondEx&) = delete;
    CImageSecondEx& operator=(const CImageSecondEx&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    void* pGetMain() override;
    int32_t bTrue() override { return 1; }
    void Reserved4() override {}
    void Reserved5() override {}
    int32_t nGetKindEx() override { return 5; }
    IVMObject* pGetVMObjectAddRef() override;
    int32_t nConstant41() override { return 41; }
    int32_t bIsSameObject(IVMObjectEx* other) override;
    IZEPImage* pGetDestination() override;
    // 42: the image's IVMIndexed with a reference added.
    intptr_t ExSlot42() override;

private:
    CZEPImage* m_pImage;
};
