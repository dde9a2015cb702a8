#include "host/vm/error_object_reset.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/win32/types.h"
#include "vm/protocol/error_object.h"

namespace qxhost {

// The error object's operations in their order (the family's shape: the destructor, Release,
// then the text and nesting operations). Only the VM's side of the protocol: never made. Not in
// an anonymous namespace: the optimizer would conclude that no class implements it and turn
// the calls into pure-virtual calls.
class ErrorObjectOperations {
public:
    virtual ~ErrorObjectOperations() = default;
    virtual int32_t Release() = 0;
    virtual WCHAR* DupText(WCHAR** out, LPCWSTR text) = 0;
    virtual WCHAR* ReallocText(WCHAR** text, int32_t characters) = 0;
    virtual WCHAR* AssignText(WCHAR** text, LPCWSTR source) = 0;
    virtual WCHAR* AppendText(WCHAR** text, LPCWSTR more) = 0;
    virtual void FreeText(WCHAR** text) = 0;
    virtual void AddNestedError(void* other, bool move, bool noMerge) = 0;
    virtual void ClearNestedErrors() = 0;
    virtual void CopyFrom(const void* other) = 0;
};

namespace {

WCHAR** TextField(CXError* error, size_t offset) {
    return reinterpret_cast<WCHAR**>(reinterpret_cast<unsigned char*>(error) + offset);
}

}  // namespace

// The object is the module's: its dynamic type is not the view above, which the vptr check
// would report although the slots are the same.
__attribute__((no_sanitize("vptr"))) void ResetErrorObject(CXError* error) {
    if (error == nullptr) return;
    auto* operations = reinterpret_cast<ErrorObjectOperations*>(error);
    operations->FreeText(TextField(error, offsetof(STErrorObjectHead, pMessage)));
    operations->FreeText(TextField(error, offsetof(STErrorObjectHead, pTrace)));
    operations->ClearNestedErrors();
    auto* bytes = reinterpret_cast<unsigned char*>(error);
    const int32_t level = kErrorObjectLevelNone;
    const uint32_t number = 0;
    std::memcpy(bytes + offsetof(STErrorObjectHead, nLevel), &level, sizeof level);
    std::memcpy(bytes + offsetof(STErrorObjectHead, nErrorNumber), &number, sizeof number);
}

}  // namespace qxhost
