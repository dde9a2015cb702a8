// The Image's values by number (IVMIndexed): the picture's metadata values.
#include <utility>
#include <vector>

#include "component/image_type/image_enumerator.h"
#include "component/image_type/zep_image_type.h"
#include "draw/picture.h"
#include "foundation/drawing_errors.h"
#include "foundation/grow_array.h"
#include "foundation/module_def.h"
#include "foundation/xerror.h"
#include "vm/vm_value.h"

namespace {

// The number a VM value carries (types 1, 4 and 8).
bool bReadNumber(const STVMValueRecord* record, int32_t* number) {
    if (record == nullptr) return false;
    // The word is read unsigned and then reinterpreted, so 0xFFFFFFFF arrives as -1. On failure
    // `*number` is left untouched, so callers test the result before using it.
    uint32_t word = 0;
    if (CVMValue::pFromRecord(const_cast<STVMValueRecord*>(record))->nGetWord(&word) != 0) {
        return false;
    }
    *number = static_cast<int32_t>(word);
    return true;
}

// What bGetProperty fills: it starts as an empty UTF-16 string.
void PrepareScratch(CVMValue& scratch) {
    scratch.SetType(kVMString);
}

}  // namespace

// The added reference passes to the caller, who must release it. The cast selects the IVMIndexed
// base, whose address within the object differs from that of the other interfaces.
IVMIndexed* CZEPImage::pGetIndexedAddRef() {
    AddRef();
    return static_cast<IVMIndexed*>(this);
}

// An unreadable number or an image without picture means "no value" here, not a failure: every
// path returns 0 and `*has` alone carries the answer.
int32_t CZEPImage::nHasValue(const STVMValueRecord* number, uint8_t* has) {
    if (has != nullptr) *has = 0;
    int32_t value = 0;
    if (!bReadNumber(number, &value)) return 0;
    // Going through GetPicture instead of m_picture lets a stale context be snapped first, so the
    // lookup works on what was last drawn. The pointer is borrowed and must not be released here.
    CPicture* picture = (m_picture || m_context) ? GetPicture() : nullptr;
    if (picture == nullptr) return 0;
    CVMValue scratch;
    PrepareScratch(scratch);
    if (has != nullptr) *has = picture->bGetProperty(value, &scratch) ? 1 : 0;
    return 0;
}

// A number that cannot be read fails without setting `error`; a missing picture or an unknown
// number is reported by nGetValueByNumber.
int32_t CZEPImage::nGetValue(const STVMValueRecord* number, IVMValueSlot* out, intptr_t,
                             CXError* error) {
    int32_t value = 0;
    if (!bReadNumber(number, &value)) return kVMIndexedFailed;
    return nGetValueByNumber(value, out, error);
}

int32_t CZEPImage::nGetValueByNumber(int32_t number, IVMValueSlot* out, CXError* error) {
    CPicture* picture = (m_picture || m_context) ? GetPicture() : nullptr;
    if (picture == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNoImage);
        return kVMIndexedFailed;
    }
    CVMValue scratch;
    PrepareScratch(scratch);
    if (!picture->bGetProperty(number, &scratch)) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNoSuchValue, number);
        return kVMIndexedFailed;
    }
    // The slot is written only after the lookup succeeded, so on a failure `out` still holds what
    // the caller put there.
    if (out != nullptr) out->SetValue(scratch.pGetRecord());
    return 0;
}

// The numbers are gathered before the enumerator is made, so it receives a finished list. An image
// without picture hands over an empty list and sets no error.
IVMEnumerator* CZEPImage::pEnumerate(intptr_t, CXError*) {
    std::vector<int32_t> numbers;
    if (CPicture* picture = (m_picture || m_context) ? GetPicture() : nullptr) {
        CXGrowArray list(sizeof(int32_t), 16);
        picture->pGetPropertyList(&list);
        for (int32_t i = 0; i < list.nGetCount(); ++i)
            numbers.push_back(*list.pAt<int32_t>(i));
    }
    return CZEPImageEnumerator::pCreate(this, std::move(numbers));
}

int32_t CZEPImage::nSetValue(const STVMValueRecord* number, const STVMValueRecord* value, intptr_t,
                             CXError* error) {
    int32_t key = 0;
    if (!bReadNumber(number, &key)) return kVMIndexedFailed;
    return nSetValueByNumber(key, value, error);
}

// The picture is tested before the value: an image without picture reports kDrawErrorNoImage even
// for a null value, while a null value on an image with a picture fails with `error` unset.
int32_t CZEPImage::nSetValueByNumber(int32_t number, const STVMValueRecord* value, CXError* error) {
    CPicture* picture = (m_picture || m_context) ? GetPicture() : nullptr;
    if (picture == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNoImage);
        return kVMIndexedFailed;
    }
    if (value == nullptr) return kVMIndexedFailed;
    const CVMValue* given = CVMValue::pFromRecord(const_cast<STVMValueRecord*>(value));
    return picture->bSetProperty(number, given, error) ? 0 : kVMIndexedFailed;
}
