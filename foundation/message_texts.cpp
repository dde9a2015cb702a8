/*
 * Finds message texts by id and formats them. A lookup tries the registered VM callback, then a
 * component's command function if one is given, and last the message blocks, stopping at the first
 * that yields a text. The Alloc functions work on a CXHeapText, and the CXString functions that
 * take an id wrap them and copy the result. Formatting fetches its pattern by the same lookup and
 * hands it to FormatMessageW. In the other direction, nCommandeComposante registers the callback
 * and answers requests for a text or a kind.
 */
#include "foundation/message_texts.h"

#include <atomic>

#include "foundation/message_blocks.h"
#include "platform/win32/kernel.h"

namespace {
// Atomic because registration and lookups may run on different threads. The release store pairs
// with the acquire load, so a thread that sees the callback also sees what was written before it
// was registered.
std::atomic<qx::vm::VMMessageCallback> gpfnVMMessageCallback{nullptr};

// The first buffer offered to the VM and to other components, and the largest text taken
// from them.
constexpr int32_t kFirstAskSize = 256;
constexpr int32_t kMaxMessageChars = 65536;
}  // namespace

void SetVMMessageCallback(qx::vm::VMMessageCallback callback) {
    gpfnVMMessageCallback.store(callback, std::memory_order_release);
}

qx::vm::VMMessageCallback pGetVMMessageCallback() {
    return gpfnVMMessageCallback.load(std::memory_order_acquire);
}

int32_t nGetMessageText(int32_t messageId, WCHAR* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;  // no room even for a terminator
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread registers a new one in between.
    if (const auto callback = pGetVMMessageCallback()) {
        const int32_t answer = callback(messageId, buffer, size);
        // Zero or a negative answer means the VM has no text, and the module's own block is tried
        // next.
        if (answer > 0) return answer;
    }
    STMessageRequest request;
    request.Init(messageId, 0);
    if (!bFindModuleMessage(&request)) return 0;
    int32_t written = size;
    switch (nUnpackMessageText(buffer, &written, request)) {
        case kUnpackDone:
            return written;
        // The text was cut to fit: a size of 10 leaves 9 characters and the terminator.
        case kUnpackTruncated:
            return size - 1;
        default:
            return 0;
    }
}

int32_t nGetComponentMessage(qx::vm::CommandeComposanteFn command, int32_t messageId, WCHAR* buffer,
                             int32_t size) {
    if (!command) return 0;
    // nResult starts at 0, so a command that ignores code 3 reads as having no message. The length
    // is taken from this field, not from the command's return value.
    STComposanteMessage message{static_cast<int32_t>(sizeof(STComposanteMessage)), messageId,
                                buffer, size, 0};
    command(3, reinterpret_cast<intptr_t>(&message));
    return message.nResult;
}

bool bGetComponentMessageAlloc(qx::vm::CommandeComposanteFn command, int32_t messageId,
                               CXHeapText& out) {
    if (!command) return false;
    CXHeapText buffer;
    // The component may report only the cut length, so the buffer grows by 256 until the answer
    // leaves room to spare. A 300-character text cut to 255 on the first ask is asked for again
    // with 512 and accepted, since 300 is below 511. A text of exactly 255 characters also costs a
    // second ask. Growth ends at 65536, where the text is taken even if cut.
    for (int32_t size = kFirstAskSize;; size += kFirstAskSize) {
        buffer.Reserve(size - 1);
        if (!buffer.pGetData()) return false;
        buffer.pGetData()[0] = 0;
        const int32_t answer = nGetComponentMessage(command, messageId, buffer.pGetData(), size);
        if (answer <= 0) return false;
        // An answer that fills the buffer may have been cut: ask again with more room.
        if (answer >= size - 1 && size < kMaxMessageChars) continue;
        // The limit matters only at the largest size; below it, an answer of size - 1 or more has
        // already gone round the loop.
        out.AssignN(buffer.pGetData(), answer < size - 1 ? answer : size - 1);
        return out.pGetData() != nullptr;
    }
}

bool bGetComponentMessage(qx::vm::CommandeComposanteFn command, int32_t messageId, CXString& out) {
    CXHeapText text;
    if (!bGetComponentMessageAlloc(command, messageId, text)) return false;
    return out.nAssign(text.pGetText()) == kStringOk;
}

bool bGetVMMessageAlloc(int32_t messageId, CXHeapText& out) {
    const auto callback = pGetVMMessageCallback();
    if (!callback) return false;
    CXHeapText buffer;
    buffer.Reserve(kFirstAskSize - 1);
    if (!buffer.pGetData()) return false;
    buffer.pGetData()[0] = 0;
    const int32_t answer = callback(messageId, buffer.pGetData(), kFirstAskSize);
    if (answer <= 0) return false;
    // An answer below 256 means the whole text and its terminator fitted on the first ask.
    if (answer < kFirstAskSize) {
        out.AssignN(buffer.pGetData(), answer);
        return out.pGetData() != nullptr;
    }
    // The answer is the text's whole length: ask once more with room for all of it.
    const int32_t length = answer < kMaxMessageChars ? answer : kMaxMessageChars;
    buffer.Reserve(length);
    if (!buffer.pGetData()) return false;
    buffer.pGetData()[0] = 0;
    buffer.pGetData()[length] = 0;
    const int32_t second = callback(messageId, buffer.pGetData(), length);
    if (second <= 0) return false;
    // The answer may again exceed the room offered, so the copy is limited to it.
    out.AssignN(buffer.pGetData(), second < length ? second : length);
    return out.pGetData() != nullptr;
}

bool bGetVMMessage(int32_t messageId, CXString& out) {
    CXHeapText text;
    if (!bGetVMMessageAlloc(messageId, text)) return false;
    return out.nAssign(text.pGetText()) == kStringOk;
}

// Only the finder receives the language: the VM and the component are asked by id alone, and their
// texts win over the module's whatever language was requested.
bool bGetMessageFromAlloc(const STModuleDef& module, qx::vm::CommandeComposanteFn command,
                          int32_t messageId, CXHeapText& out, int32_t language) {
    if (bGetVMMessageAlloc(messageId, out)) return true;
    if (command && bGetComponentMessageAlloc(command, messageId, out)) return true;
    STMessageRequest request;
    request.Init(messageId, language);
    // A definition without a finder of its own falls back to this module's blocks.
    const MessageFinderFn finder =
        module.pfnFindMessage ? module.pfnFindMessage : bFindModuleMessage;
    if (!finder(&request)) return false;
    WCHAR* text = pUnpackMessageText(request);
    if (!text) return false;
    // Hands the allocated text over to out without copying it; out releases it from here on.
    out.Attach(text);
    return true;
}

bool bGetMessageFrom(const STModuleDef& module, qx::vm::CommandeComposanteFn command,
                     int32_t messageId, CXString& out) {
    CXHeapText text;
    if (!bGetMessageFromAlloc(module, command, messageId, text, 0)) return false;
    return out.nAssign(text.pGetText()) == kStringOk;
}

bool bGetModuleMessageAlloc(int32_t messageId, CXHeapText& out) {
    return bGetMessageFromAlloc(gModuleDef, nullptr, messageId, out, 0);
}

bool bGetMessage(const STModuleDef& module, int32_t messageId, CXString& out) {
    return bGetMessageFrom(module, nullptr, messageId, out);
}

EMessageFormat eFormatMessageAlloc(const STModuleDef& module, int32_t messageId, CXHeapText& out,
                                   va_list args) {
    CXHeapText pattern;
    if (!bGetMessageFromAlloc(module, nullptr, messageId, pattern, 0)) {
        out.Free();
        return EMessageFormat::kMissing;
    }
    // kEmpty means the pattern was found but gave no text, either because FormatMessageW failed or
    // produced nothing, or because the copy into the heap text failed.
    return nFormatMessageAlloc(pattern.pGetText(), out, args) > 0 ? EMessageFormat::kFormatted
                                                                  : EMessageFormat::kEmpty;
}

bool bFormatMessageAlloc(const STModuleDef& module, int32_t messageId, CXHeapText& out,
                         va_list args) {
    return eFormatMessageAlloc(module, messageId, out, args) == EMessageFormat::kFormatted;
}

// out is a pointer because va_start must not be given a reference parameter.
bool bFormatMessage(const STModuleDef& module, int32_t messageId, CXString* out, ...) {
    va_list args;
    va_start(args, out);
    CXHeapText text;
    const bool formatted = bFormatMessageAlloc(module, messageId, text, args);
    va_end(args);
    if (!formatted) {
        out->Empty();
        return false;
    }
    return out->nAssign(text.pGetText()) == kStringOk;
}

namespace {
// FormatMessageW into a LocalAlloc'd text; null when it fails or produces nothing.
LPWSTR pFormatPattern(LPCWSTR pattern, va_list args, DWORD* length) {
    *length = 0;
    if (!pattern || !*pattern) return nullptr;
    LPWSTR result = nullptr;
    va_list copy;
    // FormatMessageW consumes the list it is given; working on a copy leaves the caller's args
    // usable.
    va_copy(copy, args);
    *length = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, pattern,
                             0, 0, reinterpret_cast<LPWSTR>(&result), 0, &copy);
    va_end(copy);
    if (*length == 0 && result) {
        LocalFree(result);
        result = nullptr;
    }
    return result;
}
}  // namespace

int32_t nFormatMessageAlloc(LPCWSTR pattern, CXHeapText& out, va_list args) {
    DWORD length = 0;
    LPWSTR result = pFormatPattern(pattern, args, &length);
    if (!result) {
        out.Free();
        return 0;
    }
    // Copied rather than attached, because the text came from LocalAlloc and must go back through
    // LocalFree.
    out.Assign(result);
    LocalFree(result);
    return out.pGetData() ? static_cast<int32_t>(length) : 0;
}

int32_t nFormatMessage(LPCWSTR pattern, CXString& out, va_list args) {
    DWORD length = 0;
    LPWSTR result = pFormatPattern(pattern, args, &length);
    if (!result) {
        out.Empty();
        return 0;
    }
    const int32_t code = out.nAssignN(result, static_cast<int32_t>(length));
    LocalFree(result);
    return code == kStringOk ? static_cast<int32_t>(length) : 0;
}

// Code 3 goes through nGetMessageText and so may answer with the VM's text, while code 4 looks
// only in the module's blocks. Exceptions stop here, since the caller is another component.
int32_t nCommandeComposante(int32_t code, intptr_t argument) {
    try {
        switch (code) {
            case 2:
                SetVMMessageCallback(reinterpret_cast<qx::vm::VMMessageCallback>(argument));
                return 1;
            case 3: {
                auto* message = reinterpret_cast<STComposanteMessage*>(argument);
                if (!message) return 0;
                message->nResult =
                    nGetMessageText(message->nMessageId, message->pBuffer, message->nBufferSize);
                return message->nResult;
            }
            case 4: {
                // Record ids are 16 bits wide, so a larger or negative argument is refused before
                // it is narrowed to 32 bits.
                if (argument < 0 || argument > 0xFFFF) return -1;  // not a message id
                STMessageRequest request;
                request.Init(static_cast<int32_t>(argument), 0);
                return bFindModuleMessage(&request) ? request.nKind : -1;
            }
            default:
                return 0;
        }
    } catch (...) {
        return 0;
    }
}
