/*
 * Steps a cursor over a fixed list of value numbers and passes reads and writes at the cursor to
 * the image, which carries them out by number. The cursor starts before the first number, so
 * nFirst or nNext must succeed before a value can be reached. The creation reference belongs to
 * the caller; the last Release destroys the enumerator, which then gives back its reference to the
 * image.
 */
#include "component/image_type/image_enumerator.h"

#include <new>
#include <utility>

#include "component/image_type/zep_image_type.h"

CZEPImageEnumerator* CZEPImageEnumerator::pCreate(CZEPImage* image, std::vector<int32_t> numbers) {
    if (image == nullptr) return nullptr;
    return new (std::nothrow) CZEPImageEnumerator(image, std::move(numbers));
}

CZEPImageEnumerator::CZEPImageEnumerator(CZEPImage* image, std::vector<int32_t> numbers)
    : m_pImage(image), m_numbers(std::move(numbers)) {
    m_pImage->AddRef();
}

CZEPImageEnumerator::~CZEPImageEnumerator() {
    m_pImage->Release();
}

int32_t CZEPImageEnumerator::AddRef() {
    return ++m_nRefCount;
}

int32_t CZEPImageEnumerator::Release() {
    const int32_t count = --m_nRefCount;
    if (count == 0) DeletingDestructor(1);
    return count;
}

void CZEPImageEnumerator::DeletingDestructor(uint32_t flags) {
    if ((flags & 1) != 0) {
        delete this;
    } else {
        // With bit 0 clear the members are destroyed but the memory is not freed.
        this->~CZEPImageEnumerator();
    }
}

int32_t CZEPImageEnumerator::nFirst() {
    if (m_numbers.empty()) return 1;
    m_nIndex = 0;
    return 0;
}

int32_t CZEPImageEnumerator::nNext() {
    // At the end the index stays put: with 3 numbers it goes 0, 1, 2, then 1 is answered and the
    // third stays current.
    if (m_nIndex + 1 >= std::ssize(m_numbers)) return 1;
    ++m_nIndex;
    return 0;
}

int32_t CZEPImageEnumerator::nGetCurrent(IVMValueSlot* out, intptr_t, CXError* error) {
    if (!bHasCurrent()) return kVMIndexedFailed;
    return m_pImage->nGetValueByNumber(m_numbers[static_cast<size_t>(m_nIndex)], out, error);
}

int32_t CZEPImageEnumerator::GetCurrentKey(IVMValueSlot* out) {
    if (out != nullptr && bHasCurrent()) out->SetInteger(m_numbers[static_cast<size_t>(m_nIndex)]);
    return 0;
}

int32_t CZEPImageEnumerator::nSetCurrent(const STVMValueRecord* value, intptr_t, CXError* error) {
    if (!bHasCurrent()) return kVMIndexedFailed;
    return m_pImage->nSetValueByNumber(m_numbers[static_cast<size_t>(m_nIndex)], value, error);
}
