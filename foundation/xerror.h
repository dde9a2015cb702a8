// CXError: the error object that failing code fills and the VM reads: level (1 = no error),
// error number, message lines, trace lines, message ids, typed parameters, the system error
// and nested errors (the causes). Its texts live on this module's C heap and are handled
// through the object's own text operations. One thread at a time; the count is atomic.
#pragma once

#include <string>

#include <cstdarg>
#include <cstdint>

#include "foundation/grow_array.h"
#include "foundation/module_def.h"
#include "foundation/qx_unknown.h"
#include "platform/win32/types.h"

// The COM-style interfaces that parameter kinds 38 and 43 carry (IUnknown's slots: 1 adds a
// reference, 2 releases).
class IXParamInterface {
public:
    virtual HRESULT QueryInterface(const void* iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IXParamInterface() = default;
};

// A typed parameter: the kind (1 to 47) says what the value holds (see nSetParam).
struct STErrorParam {
    int32_t nKind;
    union {
        int64_t n64;                   // kinds 12, 36
        int32_t n32;                   // kinds 15, 16, 17, 30, 37, 41, 42, 44
        CQXUnknown* pObject;           // kind 21 (one reference held)
        IXParamInterface* pInterface;  // kinds 38, 43 (one reference held)
        void* pPointer;                // kind 29 (not owned)
        WCHAR* pText;                  // every other kind (owned copy)
    } value;
};

// Parameter kinds with a meaning in this module: the file names of file and stream failures.
inline constexpr int32_t kErrorParamFileName = 1;
inline constexpr int32_t kErrorParamSecondFileName = 2;
inline constexpr int32_t kErrorParamObject = 21;

// Levels the module sets.
inline constexpr int32_t kErrorLevelNone = 1;
inline constexpr int32_t kErrorLevelSystem = 3;

class CXError;

// The first line of the error's system error text, without its line end; empty without one.
std::u16string SystemReasonLine(const CXError& error);

class CXError : public CQXUnknown {
public:
    explicit CXError(int32_t moduleNumber = 0);
    // An empty error of that module number that takes (move) or copies the other's content.
    CXError(int32_t moduleNumber, CXError& other, bool move);
    // Module number 0, then a copy of the other's content.
    CXError(const CXError& other);
    CXError& operator=(const CXError&) = delete;
    ~CXError() override;

    // ---- Text operations on this module's heap (null on failure, the text then unchanged).
    virtual WCHAR* DupText(WCHAR** out, LPCWSTR text);
    virtual WCHAR* ReallocText(WCHAR** text, int32_t characters);
    virtual WCHAR* AssignText(WCHAR** text, LPCWSTR source);
    virtual WCHAR* AppendText(WCHAR** text, LPCWSTR more);
    virtual void FreeText(WCHAR** text);
    // Appends a copy (or, with move, the content) of other as a nested error. Unless noMerge,
    // the first nested error's message becomes a further line of this message.
    virtual void AddNestedError(CXError& other, bool move, bool noMerge);
    virtual void ClearNestedErrors();
    virtual void CopyFrom(const CXError& other);

    // ---- Setting and clearing.
    void ResetFields();
    void Clear();
    // 1 clears the whole error; any other value is stored.
    void SetLevel(int32_t level);
    // Clears, then the number's definition: message (with the inserts) and level. An unknown
    // number leaves level 3, number 0 and a trace line.
    void SetError(const STModuleDef& module, uint32_t errorNumber, ...);
    void SetErrorV(const STModuleDef& module, uint32_t errorNumber, va_list args);
    void ApplyErrorDef(const STModuleDef& module, uint32_t errorNumber, va_list args);
    void SetModuleTexts(const STModuleDef& module, bool force);
    void SetSystemError(uint32_t code);

    // ---- Messages and traces.
    // The message becomes the first line; its id goes to the front of the ids.
    void InsertMessage(const STModuleDef& module, int32_t messageId, ...);
    void InsertMessageV(const STModuleDef& module, int32_t messageId, va_list args);
    // The message becomes the last line; its id is appended.
    void AddMessage(const STModuleDef& module, int32_t messageId, ...);
    void AddMessageV(const STModuleDef& module, int32_t messageId, va_list args);
    // The formatted message as a trace line; id -1 does nothing.
    void AddTraceMessage(const STModuleDef& module, int32_t messageId, ...);
    void AddTraceMessageV(const STModuleDef& module, int32_t messageId, va_list args);
    // A printf-formatted trace line ("##(Class)-...##").
    void AddTrace(LPCWSTR format, ...);
    void AppendTraceLine(LPCWSTR line);
    // The text becomes line, CR LF, old text.
    void PrependLine(WCHAR** text, LPCWSTR line);

    // ---- Parameters. value points to the number for number kinds, is the object
    // (CQXUnknown*) for kind 21, the interface (IXParamInterface*) for 38 and 43, the pointer
    // for 29 and the UTF-16 text otherwise. One entry per kind: an existing one is replaced.
    // Answers the entry's index, or -1 when nothing was stored.
    int32_t nSetParam(int32_t kind, const void* value);
    bool bFindParam(int32_t kind, int32_t* index) const;
    const STErrorParam* pGetParam(int32_t kind) const;
    void FreeParamValue(STErrorParam& entry);
    void ClearParams();

    // ---- Copying (the module number is never copied).
    void CopyAll(const CXError& other);
    void MoveFrom(CXError& other);

    // ---- Reading.
    bool bIsError() const { return m_nLevel != kErrorLevelNone; }
    int32_t nGetLevel() const { return m_nLevel; }
    uint32_t nGetErrorNumber() const { return m_nErrorNumber; }
    LPCWSTR pGetMessage() const { return m_pMessage; }
    LPCWSTR pGetTrace() const { return m_pTrace; }
    LPCWSTR pGetModuleFileName() const { return m_pModuleFileName; }
    LPCWSTR pGetModuleVersion() const { return m_pModuleVersion; }
    int32_t nGetMessageIdCount() const { return m_messageIds.nGetCount(); }
    int32_t nGetMessageId(int32_t index) const;
    int32_t nGetParamCount() const { return m_params.nGetCount(); }
    const STErrorParam* pGetParamAt(int32_t index) const;
    uint32_t nGetSystemErrorCode() const { return m_nSystemErrorCode; }
    LPCWSTR pGetSystemErrorText() const { return m_pSystemErrorText; }
    int32_t nGetNestedErrorCount() const;
    const CXError* pGetNestedError(int32_t index) const;
    int32_t nGetModuleNumber() const { return m_nModuleNumber; }

protected:
    void SetModuleNumber(int32_t moduleNumber) { m_nModuleNumber = moduleNumber; }

private:
    void AppendLine(WCHAR** text, LPCWSTR line);
    void AddNestedCopy(const CXError& other, bool noMerge);
    void AppendNested(CXError* nested, bool noMerge);
    void FormatMessageLine(const STModuleDef& module, int32_t messageId, va_list args, bool first);
    void CopyText(WCHAR** mine, LPCWSTR theirs);
    void FreeAllTexts();

    int32_t m_nLevel;
    uint32_t m_nErrorNumber;
    WCHAR* m_pMessage;
    WCHAR* m_pTrace;
    WCHAR* m_pText3;
    WCHAR* m_pModuleFileName;
    WCHAR* m_pModuleVersion;
    uint8_t m_nFlagByte;
    int32_t m_nWord1;
    CXGrowArray m_messageIds;
    CXGrowArray m_params;
    uint32_t m_nSystemErrorCode;
    WCHAR* m_pSystemErrorText;
    WCHAR* m_pText4;
    uint16_t m_anHalfWords[2];
    CXGrowArray* m_pNestedErrors;  // of CXError*, each owned
    WCHAR* m_pText5;
    int32_t m_nModuleNumber;
    int32_t m_nWord2;
};

// This module's error: module number 61. Also the exception thrown out of the image
// libraries' error callbacks; catch it as a CXError reference.
class _CXErrorModule61 : public CXError {
public:
    _CXErrorModule61();
    _CXErrorModule61(const _CXErrorModule61& other);
    explicit _CXErrorModule61(const CXError& other);
};

// Right after a system call: reads the last error and clears the error object; false when
// there is no error object or the call succeeded; on failure level 3 and the last error,
// and true, so that the caller adds its message.
bool bSetSystemError(BOOL callResult, CXError* error);
