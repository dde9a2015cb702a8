// The VM's typed value record as both sides hold it: the VM and the module create, read and
// destroy the same records and call each other's behaviour tables, so the layout and the slot
// order here are binding.
//
// Layout on this platform (the 32-bit original had the table pointer at 4, the type word at
// 8 and the payload at 10, 32 bytes in all; the order is kept, the table pointer is pointer
// sized and aligned, and the offsets after it follow):
//
//   offset  0  uint32  0 at construction; the share count of a value shared on the heap
//   offset  8  ptr     behaviour table of the value's type (the body begins here)
//   offset 16  uint16  type word: EVMType in bits 0-7, 0x100 null, 0x400 a flag of the VM's
//   offset 18  20 B    payload, not aligned; pointers in it are 8 bytes wide
//   size 40
//
// Behaviour operations receive the body (record + 8): the table pointer, the type word at
// +8, the payload at +10. Payload fields are read and written byte-wise, never through typed
// pointers, since the payload is not aligned.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"

struct STVMValueRecord;
struct STVMValueBody;

// Results shared by the behaviour operations and the module's string operations.
inline constexpr int32_t kVMValueOk = 0;
inline constexpr int32_t kVMValueEmpty = 102;
inline constexpr int32_t kVMValueNull = 103;
inline constexpr int32_t kVMValueNotAvailable = 105;

// Type-word flags.
inline constexpr uint16_t kVMValueNullFlag = 0x100;
inline constexpr uint16_t kVMValueFlag400 = 0x400;
inline constexpr uint16_t kVMValueFlags = kVMValueNullFlag | kVMValueFlag400;

inline constexpr size_t kVMValuePayloadBytes = 20;

// Operations of a value's type, in slot order. Every table has the first 27 slots; the heap
// texts (EVMType 18 and 110) have three more (STVMHeapTextBehaviour). "Text" arguments are
// 8-bit or UTF-16 as the slot's name says; byte counts are in bytes.
struct STVMValueBehaviour {
    void (*Clear)(STVMValueBody* body, int32_t flags);                              // 0
    void (*CopyTo)(const STVMValueBody* body, STVMValueRecord* destination);        // 1
    int32_t (*nGetSize)(const STVMValueBody* body, int32_t* out);                   // 2
    int32_t (*nGetAddress)(STVMValueBody* body, void** out);                        // 3
    int32_t (*nGetPayload)(const STVMValueBody* body, void* out);                   // 4
    int32_t (*nGetDataSize)(const STVMValueBody* body, int32_t* out);               // 5
    int32_t (*nGetDataAddress)(STVMValueBody* body, void** out);                    // 6
    int32_t (*nGetData)(const STVMValueBody* body, void* out);                      // 7
    int32_t (*SetRaw)(STVMValueBody* body, const void* data, int32_t count);        // 8
    int32_t (*Store)(STVMValueBody* body, const void* argument);                    // 9
    int32_t (*nGetAnsiText)(STVMValueBody* body, const char** out);                 // 10
    int32_t (*nGetUnicodeText)(STVMValueBody* body, LPCWSTR* out);                  // 11
    int32_t (*nGetLength)(const STVMValueBody* body, int32_t* out);                 // 12
    int32_t (*bIsNotNegative)(const STVMValueBody* body);                           // 13
    int32_t (*nGetContentSize)(const STVMValueBody* body, int32_t* out);            // 14
    int32_t (*nGetContent)(const STVMValueBody* body, void* out);                   // 15
    int32_t (*nIncrement)(STVMValueBody* body);                                     // 16
    int32_t (*nDecrement)(STVMValueBody* body);                                     // 17
    int32_t (*SetFromAnsi)(STVMValueBody* body, const char* data, int32_t bytes);   // 18
    int32_t (*SetFromAnsiZ)(STVMValueBody* body, const char* text);                 // 19
    int32_t (*SetFromUnicode)(STVMValueBody* body, LPCWSTR data, int32_t bytes);    // 20
    int32_t (*SetFromUnicodeZ)(STVMValueBody* body, LPCWSTR text);                  // 21
    int32_t (*SetFromAnsiCP)(STVMValueBody* body, UINT codePage, const char* data,  // 22
                             int32_t bytes);
    int32_t (*SetFromAnsiZCP)(STVMValueBody* body, UINT codePage, const char* text);  // 23
    int32_t (*SetFromUnicodeCP)(STVMValueBody* body, UINT codePage, LPCWSTR data,     // 24
                                int32_t bytes);
    int32_t (*SetFromUnicodeZCP)(STVMValueBody* body, UINT codePage, LPCWSTR text);  // 25
    // Slot 26: as slot 8, except for the heap texts: with flags bit 0 it makes a zeroed text
    // of count + 1 characters for the caller to fill and answers its address (null when the
    // heap is exhausted). Every other answer is a result code.
    intptr_t (*SetRawEx)(STVMValueBody* body, const void* data, int32_t count, uint32_t flags);
};

struct STVMHeapTextBehaviour : STVMValueBehaviour {
    // Slot 27: frees the text and keeps a heap copy of at most `count` characters (fewer
    // when the text ends first); none for a null or empty text.
    void (*CopyTextN)(STVMValueBody* body, const void* text, int32_t count);
    // Slot 28: the same for a whole zero-terminated text.
    void (*CopyTextZ)(STVMValueBody* body, const void* text);
    // Slot 29: frees the text; the payload is null.
    void (*FreeText)(STVMValueBody* body);
};

struct STVMValueBody {
    const STVMValueBehaviour* pBehaviour;
    uint16_t nTypeWord;
    unsigned char abPayload[kVMValuePayloadBytes];
};

struct STVMValueRecord {
    uint32_t nShareCount;
    STVMValueBody body;
};

static_assert(offsetof(STVMValueRecord, body) == 8);
static_assert(offsetof(STVMValueRecord, body.nTypeWord) == 16);
static_assert(offsetof(STVMValueRecord, body.abPayload) == 18);
static_assert(sizeof(STVMValueRecord) == 40);

// The reference slots every interface held in an object value shares (EVMType 108, 111,
// 135, 136, 141 to 143 and 160): slot 0 adds a reference, slot 1 releases one. Interfaces
// stored in such values derive from this.
class IVMValueObject {
public:
    virtual int32_t AddRef() = 0;   // slot 0
    virtual int32_t Release() = 0;  // slot 1

protected:
    ~IVMValueObject() = default;
};

// A VM object of EVMType 160, made by the object manager (IVMObjectManager slot 13).
class IVMManagedObject : public IVMValueObject {
public:
    virtual void Reserved2() {}
    // Slot 3: takes the value of another value's payload (the store argument of type 160).
    virtual void Assign(const void* payload) = 0;

protected:
    ~IVMManagedObject() = default;
};

// A COM interface of EVMType 83, seen through the slots of IUnknown.
class IVMComReference {
public:
    virtual HRESULT QueryInterface(const void* iid, void** object) = 0;  // slot 0
    virtual ULONG AddRef() = 0;                                          // slot 1
    virtual ULONG Release() = 0;                                         // slot 2

protected:
    ~IVMComReference() = default;
};
