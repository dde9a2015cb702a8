// The descriptor records through which the VM learns what the module offers: components,
// functions and their overloads, constants, types with their creation, method, property and
// member tables. The VM reads them in memory, so this header is the protocol: fields keep
// their order; words are 32 bits and pointers pointer-sized, which moves the offsets of a
// 64-bit build against the 32-bit form of the same records (size fields therefore hold the
// sizeof of these structures, not the 32-bit sizes).
#pragma once

#include <cstdint>

#include "platform/win32/types.h"
#include "vm/protocol/vm_types.h"

class CXComposante;
class CXError;
class CZEPObject;
class IVMObject;
class IVMTypeObject;
class IZEPImage;
struct STCallContext;
struct STPropertyContext;
struct STRedirect;

// ---- Code behind the records (all called by the VM on its thread) ----

// Call stub: (call context, component instance, argument pointers) -> 0.
using PFN_CallStub = int32_t (*)(STCallContext* context, CXComposante* instance, void** args);
// Method stub (count word 0x100): (object, the other arguments, property context, error) ->
// what the result hand-over answers.
using PFN_MethodStub = int32_t (*)(CZEPObject* object, void** args, STPropertyContext* context,
                                   CXError* error);
// Redirect stub: fills the record with the target component and function index -> 1.
using PFN_RedirectStub = int32_t (*)(STRedirect* redirect, CXComposante* instance, void** args,
                                     void* unused);
// Creation stub of a type (count word 0x200): a new object's IVMObject.
using PFN_CreationStub = IVMObject* (*)(void* reserved, STPropertyContext* context, void* a,
                                        void* b);

// The stub of an overload. Which member is meant follows from the overload's count word and
// from the table it stands in (redirects occur only in component 25).
union STOverloadStub {
    PFN_CallStub pfnCall;
    PFN_MethodStub pfnMethod;
    PFN_RedirectStub pfnRedirect;
    PFN_CreationStub pfnCreate;
};
static_assert(sizeof(STOverloadStub) == sizeof(void*));

constexpr bool bHasStub(const STOverloadStub& stub) {
    return stub.pfnCall != nullptr;
}

using PFN_NewComposante = CXComposante* (*)();
using PFN_CopyObject = IVMObject* (*)(IVMObject* destination, IVMObject* source);
// The VM tells the module the id (its type object) it gave the type.
using PFN_TypeIdCallback = void (*)(IVMTypeObject* typeId);
using PFN_TypeAnswerZero = int32_t (*)();
// Puts the object back to its type's default value (most types ignore the two words).
using PFN_InitObject = void (*)(IVMObject* object, intptr_t a, intptr_t b);
using PFN_GetDestination = IZEPImage* (*)(IVMObject* object);
// Property stubs take the object (what IVMObject slot 7 answers). A getter hands the value to
// the context's IVMContext slot 181 and answers what that slot answers; a setter reads the
// value through *argument (a 32-bit word or a double).
using PFN_PropertyGet = int32_t (*)(CZEPObject* object, STPropertyContext* context, CXError* error);
using PFN_PropertySet = int32_t (*)(CZEPObject* object, void** argument, STPropertyContext* context,
                                    CXError* error);
// Takes the object and answers, with a reference added, the interface that presents it.
using PFN_MemberInterface = IVMObject* (*)(CZEPObject* object);

// ---- Count words and flags ----

// Overload count word: parameter count in the low 7 bits, and these flags.
inline constexpr uint32_t kOverloadCountMask = 0x7F;
inline constexpr uint32_t kOverloadVariableArgs = 0x80;  // further arguments follow
inline constexpr uint32_t kOverloadMethod = 0x100;       // first parameter is the object
inline constexpr uint32_t kOverloadCreation = 0x200;     // creation entry of a type

// Version of the descriptor format (InfoComposante code 0 and offset 116).
inline constexpr int32_t kDescriptorFormatVersion = 18;

// Entries of a text table: three texts and a null.
inline constexpr int32_t kTextTableEntries = 4;

// ---- Records ----

struct STOverloadDesc {
    STOverloadStub stub;
    uint32_t nReserved4;
    uint32_t nReserved8;
    // The result's type word (0 = no result), then one per parameter.
    const VMTypeWord* pTypes;
    uint32_t nCount;  // parameter count | kOverload* flags
};

struct STFunctionDesc {
    int32_t nNumber;
    uint32_t nReserved4;
    uint32_t nReserved8;
    uint32_t nFlagsA;
    uint32_t nFlagsB;
    uint16_t nIndex;  // 0-based position in the function table
    uint8_t nComposante;
    uint8_t nOverloadCount;
    const STOverloadDesc* pOverloads;
};

// Packed: the VM steps through the constants table by this record's 26 bytes, and nothing
// reads it but by field (no field is a pointer, so no address is taken of an unaligned one).
struct __attribute__((packed)) STConstantDesc {
    uint32_t nIndex;
    uint32_t nNameId;
    uint32_t nReserved8;
    uint32_t nFlagsA;
    uint32_t nFlagsB;
    int32_t nValue;
    uint8_t nComposante;
    uint8_t nType;  // EVMType of the value
};
static_assert(sizeof(STConstantDesc) == 26);

// A method of a type: a language function applied to the object.
struct STTypeMethodLink {
    uint32_t nMethodId;
    uint32_t nReserved[4];
    uint32_t nTarget;  // (component number << 16) | 0-based function index
};

constexpr uint32_t MethodTarget(uint32_t composante, uint32_t functionIndex) {
    return (composante << 16) | functionIndex;
}

struct STPropertyDesc {
    uint32_t nPropertyId;
    uint32_t nNameHash;
    uint32_t nReserved8;
    uint32_t nFlagsA;
    uint32_t nFlagsB;
    VMTypeWord nType;
    PFN_PropertyGet pfnGet;        // plain values; null for object values
    PFN_PropertyGet pfnGetObject;  // object values
    PFN_PropertySet pfnSet;        // null = read-only
    uint32_t nReserved36;
    uint32_t nAccess;
};

struct STTypeMemberDesc {
    uint32_t nMemberId;
    uint32_t nNameHash;
    uint32_t nReserved8;
    uint32_t nFlagsA;
    uint32_t nFlagsB;
    VMTypeWord nType;  // what the member is presented as
    uint32_t nReserved24;
    PFN_MemberInterface pfnInterface;
    uint32_t nKind;
};

// How an object of a type serves as a drawing destination.
struct STDestinationInterfaceDesc {
    uint32_t nKind;  // 1
    uint32_t nReserved4;
    uint32_t nReserved8;
    PFN_GetDestination pfnGetDestination;
    uint32_t nReserved16;
};

struct STTypeDesc {
    uint32_t nTypeId;
    uint32_t nReserved4;
    uint32_t nReserved8;
    const char* pszName;  // UTF-8
    uint32_t nFlagsA;
    uint32_t nFlagsB;
    uint32_t nWord24;  // 2
    PFN_CopyObject pfnCopy;
    PFN_TypeIdCallback pfnSetTypeId;
    uint32_t nReserved36;
    uint32_t nReserved40;
    const STOverloadDesc* pCreation;
    uint32_t nCreationCount;
    uint32_t nDestinationCount;
    const STDestinationInterfaceDesc* pDestinations;
    uint32_t nMethodCount;
    const STTypeMethodLink* const* ppMethods;
    uint32_t nReserved68;
    uint32_t nReserved72;
    uint32_t nPropertyCount;
    const STPropertyDesc* pProperties;
    uint32_t nReserved84[4];
    uint32_t nMemberCount;
    const STTypeMemberDesc* pMembers;
    PFN_TypeAnswerZero pfnAnswerZero;
    uint32_t nReserved112[4];
    PFN_InitObject pfnInit;
    uint32_t nReserved132;
    uint32_t nReserved136;
};

struct STComposanteDesc {
    uint32_t nSize;  // sizeof(STComposanteDesc)
    STComposanteDesc* pNext;
    const char* const* ppTextTableA;  // InfoComposante 27: three texts and a null
    const char* const* ppTextTableB;  // InfoComposante 4: the same form
    const STFunctionDesc* pFunctions;
    const STConstantDesc* pConstants;
    const void* pFurtherTables[4];   // offsets 24, 28, 32, 36 of the 32-bit form
    const char* const* ppTypeNames;  // UTF-8
    const STTypeDesc* const* ppTypes;
    const uint8_t* pOpaqueBlock;
    uint32_t nReserved52;
    PFN_NewComposante pfnNewInstance;
    int32_t nComposante;
    int32_t nWord64;
    int32_t nWord68;
    int32_t nWord72;
    int32_t nFunctionCount;
    int32_t nConstantCount;
    int32_t nFurtherCounts[4];
    int32_t nTypeNameCount;
    int32_t nTypeCount;
    int32_t nOpaqueBlockSize;
    uint32_t nReserved112;
    int32_t nFormatVersion;
    uint32_t nReserved120;
    uint32_t nReserved124;
    const WCHAR* pszLabel;
};

// InfoComposante codes (the answer for each is in the comment).
enum EInfoComposante : int32_t {
    kInfoFormatVersion = 0,     // 18
    kInfoComposanteNumber = 1,  // offset 60
    kInfoWord68 = 2,            // offset 68
    kInfoWord72 = 3,            // offset 72
    kInfoTextB = 4,             // text `index` (0 to 3) of text table B
    kInfoFurther32 = 5,         // table at offset 32
    kInfoFurther32Count = 6,    // its count (offset 92)
    kInfoConstants = 13,        // constants table
    kInfoConstantCount = 14,    // constant count
    kInfoFurther24 = 15,        // table at offset 24
    kInfoFurther24Count = 16,   // its count (offset 84)
    kInfoTypes = 17,            // type list
    kInfoTypeCount = 18,        // type count
    kInfoTypeNames = 19,        // type-name list
    kInfoTypeNameCount = 20,    // type-name count
    kInfoFunctions = 21,        // function table
    kInfoFunctionCount = 22,    // function count
    kInfoFurther28 = 23,        // table at offset 28
    kInfoFurther28Count = 24,   // its count (offset 88)
    kInfoFurther36 = 25,        // table at offset 36
    kInfoFurther36Count = 26,   // its count (offset 96)
    kInfoTextA = 27,            // text `index` (0 to 3) of text table A
    kInfoOpaqueBlock = 28,      // the opaque block
    kInfoOpaqueBlockSize = 29,  // its size (offset 108)
    kInfoWord64 = 32,           // offset 64
    kInfoDescriptor = 33,       // the head descriptor itself
};
