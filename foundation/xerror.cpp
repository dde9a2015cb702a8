/*
 * Builds up one error object: level, number, text lines, ids, typed parameters and a tree of
 * causes. SetError clears the object, looks the number up in the module's definitions and passes
 * the message through FormatMessageLine into the message text; formatting problems become trace
 * lines instead. The texts are raw heap pointers changed through the text operations, which build
 * a new block before they release the old one. Parameters are sorted into storage classes that
 * decide what is copied, referenced or released. CopyAll duplicates the content deeply, while
 * MoveFrom hands over the pointers and leaves the source empty.
 */
#include "foundation/xerror.h"

#include <cstring>
#include <new>

#include "foundation/heap_text.h"
#include "foundation/message_texts.h"
#include "foundation/module_heap.h"
#include "platform/win32/kernel.h"

namespace {

// Groups the parameter kinds by how the value is stored and who owns it. Storing, copying and
// freeing all switch on this class, so a kind changes its treatment in eClassifyParam alone.
enum class EParamClass { kNone, kNumber64, kNumber32, kObject, kInterface, kPointer, kText };

// Kinds not listed fall to text when they lie in 1 to 47: 1 is text, while 0, 34, 35 and 48 are
// kNone. Kind 0 must stay kNone because FreeParamValue marks released entries with it.
EParamClass eClassifyParam(int32_t kind) {
    switch (kind) {
        case 12:
        case 36:
            return EParamClass::kNumber64;
        case 15:
        case 16:
        case 17:
        case 30:
        case 37:
        case 41:
        case 42:
        case 44:
            return EParamClass::kNumber32;
        case 21:
            return EParamClass::kObject;
        case 38:
        case 43:
            return EParamClass::kInterface;
        case 29:
            return EParamClass::kPointer;
        case 34:
        case 35:
            return EParamClass::kNone;
        default:
            return kind >= 1 && kind <= 47 ? EParamClass::kText : EParamClass::kNone;
    }
}

// What nSetParam takes for the entry's value.
const void* pParamValue(const STErrorParam& entry) {
    // Numbers are answered by address, the rest by the stored pointer itself. A number's address
    // points into the entry, so it must not outlive the entry.
    switch (eClassifyParam(entry.nKind)) {
        case EParamClass::kNumber64:
            return &entry.value.n64;
        case EParamClass::kNumber32:
            return &entry.value.n32;
        case EParamClass::kObject:
            return entry.value.pObject;
        case EParamClass::kInterface:
            return entry.value.pInterface;
        case EParamClass::kPointer:
            return entry.value.pPointer;
        case EParamClass::kText:
            return entry.value.pText;
        case EParamClass::kNone:
            break;
    }
    return nullptr;
}

// Counts characters without the terminator; null counts as 0.
size_t nTextLength(LPCWSTR text) {
    size_t length = 0;
    if (text)
        while (text[length])
            ++length;
    return length;
}

// length excludes the terminator, which is written here and not read from text. "abc" with length
// 3 takes 4 characters, 8 bytes. text must not be null.
WCHAR* pHeapCopy(LPCWSTR text, size_t length) {
    auto* copy = static_cast<WCHAR*>(qx::heap::Alloc((length + 1) * sizeof(WCHAR)));
    if (!copy) return nullptr;
    std::memcpy(copy, text, length * sizeof(WCHAR));
    copy[length] = 0;
    return copy;
}

// PrependLine counts this as 2 characters by hand; a break of another length needs its sizes
// changed too.
constexpr WCHAR kLineBreak[] = u"\r\n";

}  // namespace

// ---- Construction -----------------------------------------------------------------------

CXError::CXError(int32_t moduleNumber)
    : m_messageIds(sizeof(int32_t), 1), m_params(sizeof(STErrorParam), 1) {
    // The plain members have no initialisers, so their pointers must be nulled before anything
    // tries to free them. ResetFields leaves the module number alone, hence the separate
    // assignment.
    ResetFields();
    m_nModuleNumber = moduleNumber;
}

// The delegated constructor runs first, so CopyAll and MoveFrom find null texts to replace and the
// final module number, which they compare to decide about object parameters.
CXError::CXError(int32_t moduleNumber, CXError& other, bool move) : CXError(moduleNumber) {
    if (move)
        MoveFrom(other);
    else
        CopyAll(other);
}

// With module number 0, an object parameter (kind 21) is left out unless the other error also has
// number 0.
CXError::CXError(const CXError& other) : CXError(0) {
    CopyAll(other);
}

// Virtual calls made by Clear resolve to CXError's own versions here, since the derived part is
// already gone.
CXError::~CXError() {
    Clear();
    m_nModuleNumber = 0;
}

_CXErrorModule61::_CXErrorModule61() : CXError(kModuleNumber) {}

// Names the base constructor explicitly: the base's copy constructor would leave module number 0.
_CXErrorModule61::_CXErrorModule61(const _CXErrorModule61& other) : CXError(kModuleNumber) {
    CopyAll(other);
}

// Takes over an error of another module under this module's number; its object parameter is then
// not copied.
_CXErrorModule61::_CXErrorModule61(const CXError& other) : CXError(kModuleNumber) {
    CopyAll(other);
}

// ---- Text operations --------------------------------------------------------------------

WCHAR* CXError::DupText(WCHAR** out, LPCWSTR text) {
    // What *out held before is overwritten, not freed, so pass an empty slot. Null text and a
    // failed allocation both store and answer null.
    WCHAR* copy = text ? pHeapCopy(text, nTextLength(text)) : nullptr;
    if (out) *out = copy;
    return copy;
}

WCHAR* CXError::ReallocText(WCHAR** text, int32_t characters) {
    // characters excludes the terminator, for which one more is allocated. A negative count would
    // wrap in the cast to size_t.
    if (!text || characters < 0) return nullptr;
    auto* grown = static_cast<WCHAR*>(
        qx::heap::Realloc(*text, (static_cast<size_t>(characters) + 1) * sizeof(WCHAR)));
    // The slot is written on success alone; otherwise the pointer to the old block would be lost.
    if (!grown) return nullptr;
    *text = grown;
    return grown;
}

// Null is answered for a failed copy and also for an empty source, so the result alone does not
// tell the two apart.
WCHAR* CXError::AssignText(WCHAR** text, LPCWSTR source) {
    if (!text) return nullptr;
    // Assigning a text to itself must stop here, before anything is freed; this also covers null
    // to null.
    if (source == *text) return *text;
    // An empty text is stored as null, so a slot holds either null or a heap block.
    if (!source || !*source) {
        FreeText(text);
        return nullptr;
    }
    // Copying before freeing keeps the old text when memory runs out, and lets source point into
    // the old text.
    WCHAR* copy = pHeapCopy(source, nTextLength(source));
    if (!copy) return nullptr;
    qx::heap::Free(*text);
    *text = copy;
    return copy;
}

WCHAR* CXError::AppendText(WCHAR** text, LPCWSTR more) {
    if (!text) return nullptr;
    if (!more || !*more) return *text;
    // DupText may write straight into the slot because it is null here.
    if (!*text) return DupText(text, more);
    // A fresh block, so that more may point into the text itself.
    const size_t length = nTextLength(*text);
    const size_t extra = nTextLength(more);
    // Room for both texts and one terminator: "ab" and "cd" need 5 characters.
    auto* joined = static_cast<WCHAR*>(qx::heap::Alloc((length + extra + 1) * sizeof(WCHAR)));
    if (!joined) return nullptr;
    std::memcpy(joined, *text, length * sizeof(WCHAR));
    std::memcpy(joined + length, more, extra * sizeof(WCHAR));
    joined[length + extra] = 0;
    qx::heap::Free(*text);
    *text = joined;
    return joined;
}

// Nulling the slot makes a repeated call harmless and lets DupText fill the slot again.
void CXError::FreeText(WCHAR** text) {
    if (!text) return;
    qx::heap::Free(*text);
    *text = nullptr;
}

void CXError::CopyText(WCHAR** mine, LPCWSTR theirs) {
    if (theirs)
        AssignText(mine, theirs);
    else
        FreeText(mine);
}

// A new text member has to be added here and also in ResetFields, CopyAll and MoveFrom, or it
// leaks or is shared by two errors.
void CXError::FreeAllTexts() {
    FreeText(&m_pMessage);
    FreeText(&m_pTrace);
    FreeText(&m_pText3);
    FreeText(&m_pModuleFileName);
    FreeText(&m_pModuleVersion);
    FreeText(&m_pSystemErrorText);
    FreeText(&m_pText4);
    FreeText(&m_pText5);
}

void CXError::PrependLine(WCHAR** text, LPCWSTR line) {
    if (!text || !line || !*line) return;
    // Without old text the line stands alone, with no trailing line break.
    if (!*text || !**text) {
        AssignText(text, line);
        return;
    }
    const size_t lineLength = nTextLength(line);
    const size_t oldLength = nTextLength(*text);
    // "B" put before "A" needs 1 + 2 + 1 + 1 = 5 characters: B, CR, LF, A and the terminator.
    auto* joined =
        static_cast<WCHAR*>(qx::heap::Alloc((lineLength + 2 + oldLength + 1) * sizeof(WCHAR)));
    if (!joined) return;
    std::memcpy(joined, line, lineLength * sizeof(WCHAR));
    std::memcpy(joined + lineLength, kLineBreak, 2 * sizeof(WCHAR));
    // The extra character brings the old text's terminator along.
    std::memcpy(joined + lineLength + 2, *text, (oldLength + 1) * sizeof(WCHAR));
    qx::heap::Free(*text);
    *text = joined;
}

void CXError::AppendLine(WCHAR** text, LPCWSTR line) {
    if (!line || !*line) return;
    // The break goes in only between lines, so the first line gets none in front.
    if (*text && **text) AppendText(text, kLineBreak);
    AppendText(text, line);
}

// ---- Setting and clearing ---------------------------------------------------------------

void CXError::ResetFields() {
    // Overwrites pointers without freeing them: the caller must have released them or handed them
    // on first. The module number and the two arrays are not touched.
    m_nLevel = kErrorLevelNone;
    m_nErrorNumber = 0;
    m_pMessage = m_pTrace = m_pText3 = m_pModuleFileName = m_pModuleVersion = nullptr;
    m_nFlagByte = 0;
    m_nWord1 = 0;
    m_nSystemErrorCode = 0;
    m_pSystemErrorText = m_pText4 = nullptr;
    m_anHalfWords[0] = m_anHalfWords[1] = 0;
    m_pNestedErrors = nullptr;
    m_pText5 = nullptr;
    m_nWord2 = 0;
}

// ResetFields has to come last, because it would null the pointers that the earlier steps still
// need for freeing. The module number survives.
void CXError::Clear() {
    FreeAllTexts();
    m_messageIds.RemoveAll();
    ClearParams();
    ClearNestedErrors();
    ResetFields();
}

// Level 1 means no error, so changing to it drops the content as well; Clear then sets the level
// itself.
void CXError::SetLevel(int32_t level) {
    if (level == m_nLevel) return;
    if (level == kErrorLevelNone)
        Clear();
    else
        m_nLevel = level;
}

void CXError::SetError(const STModuleDef& module, uint32_t errorNumber, ...) {
    va_list args;
    va_start(args, errorNumber);
    SetErrorV(module, errorNumber, args);
    va_end(args);
}

void CXError::SetErrorV(const STModuleDef& module, uint32_t errorNumber, va_list args) {
    Clear();
    ApplyErrorDef(module, errorNumber, args);
}

// Clears nothing itself; SetErrorV does that beforehand. The definitions are searched in order and
// the first match wins, so args is consumed at most once.
void CXError::ApplyErrorDef(const STModuleDef& module, uint32_t errorNumber, va_list args) {
    SetModuleTexts(module, true);
    for (int32_t i = 0; module.pErrorDefs && i < module.nErrorDefCount; ++i) {
        const STErrorDef& def = module.pErrorDefs[i];
        if (nCompareErrorDefId(def.nErrorNumber, errorNumber) != 0) continue;
        m_nErrorNumber = errorNumber;
        InsertMessageV(module, def.nMessageId, args);
        // Set after the message, once the definition has been applied.
        SetLevel(def.nLevel);
        return;
    }
    // No definition matched: the inserts stay unread and the number is not stored. The trace line,
    // in French, names the number that was looked for.
    SetLevel(kErrorLevelSystem);
    AddTrace(u"##(CXError)-Pas de definition d'erreur dans gstErrorDef pour l'identifiant <%u>##",
             errorNumber);
}

// Without force the first module recorded stays, so later messages from other modules do not
// replace it. The file name alone decides this; the version follows it.
void CXError::SetModuleTexts(const STModuleDef& module, bool force) {
    if (!force && m_pModuleFileName) return;
    CopyText(&m_pModuleFileName, module.pszFileName);
    CopyText(&m_pModuleVersion, module.pszVersion);
}

void CXError::SetSystemError(uint32_t code) {
    m_nSystemErrorCode = code;
    LPWSTR text = nullptr;
    // Code 0 skips the lookup, so text stays null and an older system text is freed below. With
    // ALLOCATE_BUFFER the function expects the address of the pointer, hence the cast;
    // IGNORE_INSERTS is needed because no arguments are passed for placeholders in system
    // messages.
    if (code != 0)
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                           FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, code, LOCALE_USER_DEFAULT, reinterpret_cast<LPWSTR>(&text), 0,
                       nullptr);
    if (text && *text)
        AssignText(&m_pSystemErrorText, text);
    else
        FreeText(&m_pSystemErrorText);
    // FormatMessageW allocated this buffer with LocalAlloc, so it must go back through LocalFree
    // and not the module heap; the error keeps its own copy.
    if (text) LocalFree(text);
}

std::u16string SystemReasonLine(const CXError& error) {
    LPCWSTR text = error.pGetSystemErrorText();
    if (text == nullptr) return {};
    std::u16string line(text);
    // Without a line end, find_first_of gives npos and substr keeps the whole text. "Access is
    // denied. " followed by CR LF loses the line end here and the trailing space in the loop.
    line = line.substr(0, line.find_first_of(u"\r\n"));
    while (!line.empty() && line.back() == u' ')
        line.pop_back();
    return line;
}

bool bSetSystemError(BOOL callResult, CXError* error) {
    if (!error) return false;
    // Read before Clear, whose heap calls could change the thread's last error.
    const DWORD lastError = GetLastError();
    error->Clear();
    // Comes after Clear, so a successful call also leaves the object empty of earlier errors.
    if (callResult) return false;
    error->SetLevel(kErrorLevelSystem);
    error->SetSystemError(lastError);
    return true;
}

// ---- Messages and traces ----------------------------------------------------------------

void CXError::FormatMessageLine(const STModuleDef& module, int32_t messageId, va_list args,
                                bool first) {
    CXHeapText text;
    switch (eFormatMessageAlloc(module, messageId, text, args)) {
        case EMessageFormat::kFormatted:
            if (first)
                PrependLine(&m_pMessage, text.pGetText());
            else
                AppendLine(&m_pMessage, text.pGetText());
            break;
        // The message text stays as it was and a trace line reports the id. The cast matches %u,
        // so id -1 would appear as 4294967295.
        case EMessageFormat::kMissing:
            AddTrace(u"##(CXError)-Ressource <%u> non chargée##", static_cast<uint32_t>(messageId));
            break;
        case EMessageFormat::kEmpty: {
            // Fetched before AddTrace, whose formatting and allocation could change it.
            const DWORD lastError = GetLastError();
            AddTrace(u"##(CXError)-Ressource <%u> vide. LastError = <%u>##",
                     static_cast<uint32_t>(messageId), static_cast<uint32_t>(lastError));
            break;
        }
    }
}

void CXError::InsertMessage(const STModuleDef& module, int32_t messageId, ...) {
    va_list args;
    va_start(args, messageId);
    InsertMessageV(module, messageId, args);
    va_end(args);
}

void CXError::InsertMessageV(const STModuleDef& module, int32_t messageId, va_list args) {
    SetModuleTexts(module, false);
    // The id goes in front just as the line does: inserting 5 and then 7 gives ids 7, 5 and the
    // lines in the same order. It is recorded before formatting, so it remains even when the text
    // is missing.
    m_messageIds.InsertAt(&messageId, 0);
    FormatMessageLine(module, messageId, args, true);
}

void CXError::AddMessage(const STModuleDef& module, int32_t messageId, ...) {
    va_list args;
    va_start(args, messageId);
    AddMessageV(module, messageId, args);
    va_end(args);
}

void CXError::AddMessageV(const STModuleDef& module, int32_t messageId, va_list args) {
    SetModuleTexts(module, false);
    // Counterpart of InsertMessageV at the other end: ids and lines both grow at the back.
    m_messageIds.Append(&messageId);
    FormatMessageLine(module, messageId, args, false);
}

void CXError::AddTraceMessage(const STModuleDef& module, int32_t messageId, ...) {
    va_list args;
    va_start(args, messageId);
    AddTraceMessageV(module, messageId, args);
    va_end(args);
}

void CXError::AddTraceMessageV(const STModuleDef& module, int32_t messageId, va_list args) {
    // Unlike the message methods, this one records neither the id nor the module texts.
    if (messageId == -1) return;
    CXHeapText text;
    switch (eFormatMessageAlloc(module, messageId, text, args)) {
        case EMessageFormat::kFormatted:
            // The finished text bypasses AddTrace, which would read any percent sign in it as a
            // format.
            AppendTraceLine(text.pGetText());
            break;
        case EMessageFormat::kMissing:
            AddTrace(u"##(CXError)-Ressource <%u> non chargée##", static_cast<uint32_t>(messageId));
            break;
        case EMessageFormat::kEmpty: {
            const DWORD lastError = GetLastError();
            AddTrace(u"##(CXError)-Ressource <%u> vide. LastError = <%u>##",
                     static_cast<uint32_t>(messageId), static_cast<uint32_t>(lastError));
            break;
        }
    }
}

// Leaves the level unchanged, so a trace alone does not make bIsError true.
void CXError::AddTrace(LPCWSTR format, ...) {
    if (!format) return;
    CXHeapText line;
    va_list args;
    va_start(args, format);
    line.FormatV(format, args);
    va_end(args);
    AppendTraceLine(line.pGetText());
}

void CXError::AppendTraceLine(LPCWSTR line) {
    AppendLine(&m_pTrace, line);
}

// ---- Parameters -------------------------------------------------------------------------

bool CXError::bFindParam(int32_t kind, int32_t* index) const {
    // *index is written on a match only. nSetParam keeps one entry per kind, so the first match is
    // the one.
    for (int32_t i = 0; i < m_params.nGetCount(); ++i) {
        if (m_params.pAt<STErrorParam>(i)->nKind != kind) continue;
        if (index) *index = i;
        return true;
    }
    return false;
}

// The pointer leads into the parameter array; use it only until the parameters next change.
const STErrorParam* CXError::pGetParam(int32_t kind) const {
    int32_t index = 0;
    return bFindParam(kind, &index) ? m_params.pAt<STErrorParam>(index) : nullptr;
}

const STErrorParam* CXError::pGetParamAt(int32_t index) const {
    return m_params.pAt<STErrorParam>(index);
}

// The new value is built completely in fresh before the old entry is touched, so a failure leaves
// the old entry as it was.
int32_t CXError::nSetParam(int32_t kind, const void* value) {
    const EParamClass kindClass = eClassifyParam(kind);
    if (!value || kindClass == EParamClass::kNone) return -1;
    int32_t index = -1;
    const bool exists = bFindParam(kind, &index);
    // Zeroes the whole 64-bit value, so a 32-bit number leaves no stray bytes in the upper half.
    STErrorParam fresh{};
    fresh.nKind = kind;
    switch (kindClass) {
        case EParamClass::kNumber64:
            std::memcpy(&fresh.value.n64, value, sizeof(int64_t));
            break;
        case EParamClass::kNumber32:
            std::memcpy(&fresh.value.n32, value, sizeof(int32_t));
            break;
        case EParamClass::kObject: {
            auto* object = static_cast<CQXUnknown*>(const_cast<void*>(value));
            // The entry already holds its reference to this object, so the count must not rise
            // again.
            if (exists && m_params.pAt<STErrorParam>(index)->value.pObject == object) return index;
            object->AddRef();
            fresh.value.pObject = object;
            break;
        }
        case EParamClass::kInterface: {
            auto* object = static_cast<IXParamInterface*>(const_cast<void*>(value));
            // Referenced before the old entry is released below. Setting the same interface again
            // takes its count from 1 to 2 and back to 1, never through 0.
            object->AddRef();
            fresh.value.pInterface = object;
            break;
        }
        case EParamClass::kPointer:
            fresh.value.pPointer = const_cast<void*>(value);
            break;
        case EParamClass::kText:
            // The copy is made before the old text is freed, so value may be the entry's own
            // current text.
            if (!DupText(&fresh.value.pText, static_cast<LPCWSTR>(value))) return -1;
            break;
        case EParamClass::kNone:
            return -1;
    }
    if (exists) {
        STErrorParam* entry = m_params.pAt<STErrorParam>(index);
        // Gives up the old reference or text first; plain assignment would leak it. The entry
        // keeps its index.
        FreeParamValue(*entry);
        *entry = fresh;
        return index;
    }
    if (!m_params.Append(&fresh)) {
        // The array did not take the entry, so the reference or copy made above has to be given
        // back.
        FreeParamValue(fresh);
        return -1;
    }
    return m_params.nGetCount() - 1;
}

void CXError::FreeParamValue(STErrorParam& entry) {
    switch (eClassifyParam(entry.nKind)) {
        case EParamClass::kObject:
            if (entry.value.pObject) entry.value.pObject->Release();
            break;
        case EParamClass::kInterface:
            if (entry.value.pInterface) entry.value.pInterface->Release();
            break;
        case EParamClass::kText:
            FreeText(&entry.value.pText);
            break;
        // The pointer is not owned, so nothing is freed, but the entry is still blanked below.
        case EParamClass::kPointer:
            break;
        case EParamClass::kNumber64:
        case EParamClass::kNumber32:
        case EParamClass::kNone:
            return;  // nothing held
    }
    // Kind 0 classifies as kNone, so a second call on the same entry releases nothing twice.
    entry.nKind = 0;
    entry.value.n64 = 0;
}

// The array is set up with just an element size and cannot release what entries hold, so that
// happens before RemoveAll.
void CXError::ClearParams() {
    for (int32_t i = 0; i < m_params.nGetCount(); ++i)
        FreeParamValue(*m_params.pAt<STErrorParam>(i));
    m_params.RemoveAll();
}

// ---- Nested errors ----------------------------------------------------------------------

int32_t CXError::nGetNestedErrorCount() const {
    return m_pNestedErrors ? m_pNestedErrors->nGetCount() : 0;
}

const CXError* CXError::pGetNestedError(int32_t index) const {
    if (!m_pNestedErrors) return nullptr;
    // The array stores pointers, so pAt gives the address of a slot; a null slot becomes a null
    // result.
    CXError* const* slot = m_pNestedErrors->pAt<CXError*>(index);
    return slot ? *slot : nullptr;
}

// An answer of 0 can also mean that there is no entry at this index.
int32_t CXError::nGetMessageId(int32_t index) const {
    const int32_t* id = m_messageIds.pAt<int32_t>(index);
    return id ? *id : 0;
}

// Takes ownership of nested on each path: it ends up in the list or is deleted, so the caller must
// not use it afterwards.
void CXError::AppendNested(CXError* nested, bool noMerge) {
    if (!m_pNestedErrors) {
        m_pNestedErrors = new (std::nothrow) CXGrowArray(sizeof(CXError*), 10);
        if (!m_pNestedErrors) {
            delete nested;
            return;
        }
    }
    if (!m_pNestedErrors->Append(&nested)) {
        delete nested;
        return;
    }
    // Only the first cause adds its message: a second one makes the count 2 and stays visible in
    // the nested list alone.
    if (!noMerge && m_pNestedErrors->nGetCount() == 1) AppendLine(&m_pMessage, nested->m_pMessage);
}

void CXError::AddNestedCopy(const CXError& other, bool noMerge) {
    auto* nested = new (std::nothrow) CXError(m_nModuleNumber);
    if (!nested) return;
    // Copies recursively, since CopyAll calls back here for each deeper cause. The copy is
    // finished before it joins the list, so other may be this error itself.
    nested->CopyAll(other);
    AppendNested(nested, noMerge);
}

void CXError::AddNestedError(CXError& other, bool move, bool noMerge) {
    // An error cannot be moved into its own list of causes: it is copied instead.
    if (!move || &other == this) {
        AddNestedCopy(other, noMerge);
        return;
    }
    auto* nested = new (std::nothrow) CXError(m_nModuleNumber);
    if (!nested) return;
    // other ends up empty at level 1 but stays the caller's object. If the allocation above
    // failed, it is untouched.
    nested->MoveFrom(other);
    AppendNested(nested, noMerge);
}

// Each deleted error clears its own causes in its destructor, so the whole tree below goes.
void CXError::ClearNestedErrors() {
    if (!m_pNestedErrors) return;
    for (int32_t i = 0; i < m_pNestedErrors->nGetCount(); ++i)
        delete *m_pNestedErrors->pAt<CXError*>(i);
    delete m_pNestedErrors;
    // Null means no causes; AppendNested creates a new list on the next use.
    m_pNestedErrors = nullptr;
}

// ---- Copying ----------------------------------------------------------------------------

void CXError::CopyFrom(const CXError& other) {
    if (&other != this) CopyAll(other);
}

// other must not be one of this error's own nested errors: those are deleted further down while
// other is still being read.
void CXError::CopyAll(const CXError& other) {
    if (&other == this) return;
    // Written directly, as SetLevel would clear the object when the level is 1.
    m_nLevel = other.m_nLevel;
    m_nErrorNumber = other.m_nErrorNumber;
    CopyText(&m_pMessage, other.m_pMessage);
    CopyText(&m_pTrace, other.m_pTrace);
    CopyText(&m_pText3, other.m_pText3);
    CopyText(&m_pModuleFileName, other.m_pModuleFileName);
    CopyText(&m_pModuleVersion, other.m_pModuleVersion);
    m_nFlagByte = other.m_nFlagByte;
    m_nWord1 = other.m_nWord1;
    m_nSystemErrorCode = other.m_nSystemErrorCode;
    CopyText(&m_pSystemErrorText, other.m_pSystemErrorText);
    CopyText(&m_pText4, other.m_pText4);
    m_anHalfWords[0] = other.m_anHalfWords[0];
    m_anHalfWords[1] = other.m_anHalfWords[1];
    CopyText(&m_pText5, other.m_pText5);
    m_nWord2 = other.m_nWord2;

    m_messageIds.RemoveAll();
    for (int32_t i = 0; i < other.m_messageIds.nGetCount(); ++i)
        m_messageIds.Append(other.m_messageIds.pGetAt(i));

    ClearParams();
    for (int32_t i = 0; i < other.m_params.nGetCount(); ++i) {
        const STErrorParam& entry = *other.m_params.pAt<STErrorParam>(i);
        // An object parameter passes only between errors with the same module number.
        if (entry.nKind == kErrorParamObject && other.m_nModuleNumber != m_nModuleNumber) continue;
        // nSetParam takes its own text copy or reference, so both errors can later be cleared
        // independently.
        nSetParam(entry.nKind, pParamValue(entry));
    }

    ClearNestedErrors();
    // Merging is off because the copied message already contains the first cause's line, if it was
    // merged there.
    for (int32_t i = 0; i < other.nGetNestedErrorCount(); ++i)
        AddNestedCopy(*other.pGetNestedError(i), true);
}

void CXError::MoveFrom(CXError& other) {
    if (&other == this) return;
    // Frees this error's own content before the pointers below overwrite it. As in CopyAll, other
    // must not be a cause held by this error.
    Clear();
    m_nLevel = other.m_nLevel;
    m_nErrorNumber = other.m_nErrorNumber;
    m_pMessage = other.m_pMessage;
    m_pTrace = other.m_pTrace;
    m_pText3 = other.m_pText3;
    m_pModuleFileName = other.m_pModuleFileName;
    m_pModuleVersion = other.m_pModuleVersion;
    m_nFlagByte = other.m_nFlagByte;
    m_nWord1 = other.m_nWord1;
    m_nSystemErrorCode = other.m_nSystemErrorCode;
    m_pSystemErrorText = other.m_pSystemErrorText;
    m_pText4 = other.m_pText4;
    m_anHalfWords[0] = other.m_anHalfWords[0];
    m_anHalfWords[1] = other.m_anHalfWords[1];
    // The whole list changes owner; the nested errors keep their own module numbers.
    m_pNestedErrors = other.m_pNestedErrors;
    m_pText5 = other.m_pText5;
    m_nWord2 = other.m_nWord2;

    m_messageIds.TakeOver(other.m_messageIds);
    for (int32_t i = 0; i < other.m_params.nGetCount(); ++i) {
        STErrorParam& entry = *other.m_params.pAt<STErrorParam>(i);
        const bool foreignObject =
            entry.nKind == kErrorParamObject && other.m_nModuleNumber != m_nModuleNumber;
        // Entries are taken over as they are, reference or text included, without another AddRef
        // or copy. Those left behind are released by other, as no one would hold them after
        // RemoveAll.
        if (foreignObject || !m_params.Append(&entry)) other.FreeParamValue(entry);
    }
    // ClearParams would be wrong here: it would release values that this error now holds.
    other.m_params.RemoveAll();
    other.ResetFields();  // its texts and lists now belong to this error
}
