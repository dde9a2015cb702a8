/*
 * Holds one typed value in a record and sends most work on its payload through the behaviour table
 * installed there. A setter switches the type, releasing the old payload if the type word changes,
 * then stores through the new table and clears the flags. Typed readers compare the type word with
 * the types they serve before they touch the payload. Text readers and in-place conversion can
 * fall back on the VM's functions, which must be linked first, and collect the result in a local
 * buffer.
 */
#include "vm/vm_value.h"

#include <cstring>

#include "foundation/string_buffer.h"
#include "foundation/xblob.h"
#include "foundation/xstring.h"
#include "foundation/xstring_a.h"
#include "vm/vm_conversion_service.h"
#include "vm/vm_value_body.h"

using namespace qx::vm::values;

// The empty table has to be in place from the start, because the destructor, SetType and the
// readers call through pBehaviour without a null check.
CVMValue::CVMValue() {
    m_record.nShareCount = 0;
    InstallEmpty(&m_record.body);
}

CVMValue::CVMValue(const CVMValue& other) : CVMValue() {
    Assign(other);
}

CVMValue::~CVMValue() {
    m_record.body.pBehaviour->Clear(&m_record.body, 1);
}

CVMValue& CVMValue::Assign(const CVMValue& other) {
    if (&other == this) return *this;
    STVMValueBody* body = pGetBody();
    body->pBehaviour->Clear(body, 1);
    // With the word at 0, SetType switches to any non-zero type even if it was held before; an
    // empty source gives type 0 and the body stays empty.
    body->nTypeWord = 0;
    SetType(other.nGetTypeWord() & 0xFF);
    // CopyTo adds the flags that the mask removed: a null type 12, 0x10C, is switched to as 0x0C
    // and ends as 0x10C again.
    other.rGetBehaviour().CopyTo(other.pGetBody(), &m_record);
    return *this;
}

void CVMValue::SetType(uint16_t type) {
    SetRecordType(&m_record, type);
}

int32_t CVMValue::nConvertTo(uint16_t type, void* context) {
    const uint16_t word = nGetTypeWord();
    // Flags are left out of the comparison, so 0x108 asked for type 8 is already done and stays
    // null.
    if ((word & 0xFF) == type) return 0;
    if (!bConversionServiceReady()) return kVMValueNotAvailable;
    // The result goes to a separate buffer, so the payload the VM reads from stays whole until
    // success is known and SetType may release it.
    alignas(8) unsigned char converted[qx::vm::kConversionBufferBytes] = {};
    const int32_t code =
        gpfnConversionDepassementExt(m_record.body.abPayload, word & 0xFF, converted, type,
                                     qx::vm::kConversionModeInPlace, context);
    if (code >= qx::vm::kConversionFirstError) return code;
    SetType(type);
    // Texts come back as a pointer; every other type in its held form.
    const bool textPointer =
        type == kVMTextPointer13 || type == kVMAnsiHeapText || type == kVMWideHeapText;
    STVMValueBody* body = pGetBody();
    body->pBehaviour->Store(body, textPointer ? pReadPointerAt(converted) : converted);
    ClearFlags();
    // `word` was saved before SetType wiped the flags: 0x108 converted to 12 becomes 0x10C.
    body->nTypeWord |= word & kVMValueFlags;
    gpfnFinConversion(converted, type);
    return code;
}

int32_t CVMValue::nGetUnicodeString(CXString& out) const {
    const uint16_t word = nGetTypeWord();
    STVMValueBody* body = pMutableBody();
    // The whole word is compared, so a string with a flag set takes the text view or the
    // conversion below instead.
    if (word == kVMString || word == kVMString148 || word == kVMString149) {
        return body->pBehaviour->nGetPayload(body, &out);
    }
    LPCWSTR text = nullptr;
    if (body->pBehaviour->nGetUnicodeText(body, &text) == 0) return out.nAssign(text);
    if (!bConversionServiceReady()) return kVMValueNotAvailable;
    alignas(8) unsigned char converted[qx::vm::kConversionBufferBytes] = {};
    const int32_t code = gpfnConversionDepassementExt(
        body->abPayload, word & 0xFF, converted, kVMString, qx::vm::kConversionModeRead, nullptr);
    if (code < qx::vm::kConversionFirstError) {
        // Sharing comes before the release, so that out holds the buffer when the conversion's own
        // hold on it ends.
        void* data = pReadPointerAt(converted);
        out.ShareBuffer(static_cast<const WCHAR*>(data));
        ReleaseStringBuffer(data);
    }
    return code;
}

int32_t CVMValue::nGetAnsiString(CXStringA& out) const {
    const uint16_t word = nGetTypeWord();
    STVMValueBody* body = pMutableBody();
    if (word == kVMAnsiString) return body->pBehaviour->nGetPayload(body, &out);
    const char* text = nullptr;
    if (body->pBehaviour->nGetAnsiText(body, &text) == 0) {
        return out.nAssignN(text, text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0);
    }
    if (!bConversionServiceReady()) return kVMValueNotAvailable;
    alignas(8) unsigned char converted[qx::vm::kConversionBufferBytes] = {};
    const int32_t code =
        gpfnConversionDepassementExt(body->abPayload, word & 0xFF, converted, kVMAnsiString,
                                     qx::vm::kConversionModeRead, nullptr);
    if (code < qx::vm::kConversionFirstError) {
        void* data = pReadPointerAt(converted);
        out.ShareBuffer(static_cast<const char*>(data));
        ReleaseStringBuffer(data);
    }
    return code;
}

int32_t CVMValue::nGetInteger(int32_t* out) const {
    *out = 0;
    const STVMValueBody* body = pGetBody();
    switch (nGetTypeWord()) {
        case kVMBoolean:
        case kVMInt32:
        case kVMAddress:
            *out = Load<int32_t>(body);
            return 0;
        // The load type decides the extension: byte 0xFF gives 255 here and -1 under kVMInt8.
        case kVMUInt8:
            *out = Load<uint8_t>(body);
            return 0;
        case kVMUInt16:
            *out = Load<uint16_t>(body);
            return 0;
        case kVMInt8:
            *out = Load<int8_t>(body);
            return 0;
        case kVMInt16:
            *out = Load<int16_t>(body);
            return 0;
        default:
            return kVMValueNotAvailable;
    }
}

int32_t CVMValue::nGetWord(uint32_t* out) const {
    const uint16_t word = nGetTypeWord();
    if (word != kVMBoolean && word != kVMUInt32 && word != kVMInt32) return kVMValueNotAvailable;
    return rGetBehaviour().nGetPayload(pGetBody(), out);
}

int32_t CVMValue::nGetDouble(double* out) const {
    // Null is tested first, because the flag also makes the word differ from the type: 0x10C must
    // answer 103, not 105.
    if (bIsNull()) return kVMValueNull;
    if (nGetTypeWord() != kVMReal8) return kVMValueNotAvailable;
    return rGetBehaviour().nGetPayload(pGetBody(), out);
}

int32_t CVMValue::nGetFloat(float* out) const {
    if (bIsNull()) return kVMValueNull;
    if (nGetTypeWord() != kVMReal4) return kVMValueNotAvailable;
    return rGetBehaviour().nGetPayload(pGetBody(), out);
}

int32_t CVMValue::nGetUInt16(uint16_t* out) const {
    if (bIsNull()) return kVMValueNull;
    if (nGetTypeWord() != kVMUInt16) return kVMValueNotAvailable;
    return rGetBehaviour().nGetPayload(pGetBody(), out);
}

int32_t CVMValue::nGetBuffer(CXBlob& out) const {
    if (bIsNull()) return kVMValueNull;
    if (nGetTypeWord() != kVMBuffer) return kVMValueNotAvailable;
    return rGetBehaviour().nGetPayload(pGetBody(), &out);
}

int32_t CVMValue::nGetSize(int32_t* out) const {
    return rGetBehaviour().nGetSize(pGetBody(), out);
}

// For a plain payload this points into the value's own record, so it holds only until the value
// changes or goes away.
int32_t CVMValue::nGetAddress(void** out) {
    return rGetBehaviour().nGetAddress(pGetBody(), out);
}

int32_t CVMValue::nGetDataSize(int32_t* out) const {
    return rGetBehaviour().nGetDataSize(pGetBody(), out);
}

int32_t CVMValue::nGetDataAddress(void** out) {
    return rGetBehaviour().nGetDataAddress(pGetBody(), out);
}

// `argument` must not point into memory the current payload owns, because SetType may release that
// before Store reads it.
void CVMValue::StoreAs(uint16_t type, const void* argument) {
    SetType(type);
    STVMValueBody* body = pGetBody();
    body->pBehaviour->Store(body, argument);
    ClearFlags();
}

void CVMValue::SetBoolean(int32_t value) {
    StoreAs(kVMBoolean, &value);
}

void CVMValue::SetUInt8(uint8_t value) {
    StoreAs(kVMUInt8, &value);
}

void CVMValue::SetUInt16(uint16_t value) {
    StoreAs(kVMUInt16, &value);
}

void CVMValue::SetUInt32(uint32_t value) {
    StoreAs(kVMUInt32, &value);
}

void CVMValue::SetInt16(int16_t value) {
    StoreAs(kVMInt16, &value);
}

void CVMValue::SetFloat(float value) {
    StoreAs(kVMReal4, &value);
}

void CVMValue::SetInt32(int32_t value) {
    StoreAs(kVMInt32, &value);
}

void CVMValue::SetDouble(double value) {
    StoreAs(kVMReal8, &value);
}

void CVMValue::SetBuffer(const CXBlob& blob) {
    StoreAs(kVMBuffer, &blob);
}

// Does not go through StoreAs, because SetRaw needs the byte count and its result goes back to the
// caller.
int32_t CVMValue::nSetBuffer(const void* data, int32_t bytes) {
    SetType(kVMBuffer);
    STVMValueBody* body = pGetBody();
    const int32_t code = body->pBehaviour->SetRaw(body, data, bytes);
    ClearFlags();
    return code;
}

void CVMValue::SetObjectRef(CQXUnknown* object) {
    StoreAs(kVMFrameworkObject, object);
}

void CVMValue::SetHeapUnicode(LPCWSTR text) {
    StoreAs(kVMWideHeapText, text);
}

void CVMValue::SetHeapAnsi(const char* text) {
    StoreAs(kVMAnsiHeapText, text);
}
