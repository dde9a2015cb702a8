// CZEPImageEnumerator: walks the numbers of an Image's values (taken once from its picture).
// It holds a reference to the image, so the image outlives every enumerator the VM holds.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "vm/protocol/vm_indexed.h"

class CZEPImage;

// The enumerator's second interface: its one slot destroys the object.
class IEnumeratorDestructor {
public:
    virtual void DeletingDestructor(uint32_t flags) = 0;

protected:
    ~IEnumeratorDestructor() = default;
};

class CZEPImageEnumerator final : public IVMEnumerator, public IEnumeratorDestructor {
public:
    // A new enumerator with one reference over `numbers`, or null without memory.
    static CZEPImageEnumerator* pCreate(CZEPImage* image, std::vector<int32_t> numbers);
    ~CZEPImageEnumerator();
    CZEPImageEnumerator(const CZEPImageEnumerator&) = delete;
    CZEPImageEnumerator& operator=(const CZEPImageEnumerator&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    int32_t nFirst() override;
    int32_t nNext() override;
    int32_t nGetCurrent(IVMValueSlot* out, intptr_t reserved, CXError* error) override;
    int32_t GetCurrentKey(IVMValueSlot* out) override;
    int32_t nSetCurrent(const STVMValueRecord* value, intptr_t reserved, CXError* error) override;
    void DeletingDestructor(uint32_t flags) override;

private:
    CZEPImageEnumerator(CZEPImage* image, std::vector<int32_t> numbers);
    bool bHasCurrent() const { return m_nIndex >= 0 && m_nIndex < std::ssize(m_numbers); }

    std::atomic<int32_t> m_nRefCount{1};
    CZEPImage* m_pImage;  // one reference
    int32_t m_nIndex = -1;
    std::vector<int32_t> m_numbers;
};
