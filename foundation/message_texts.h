// Message texts by id, in the user's language: first from the VM's message callback, then
// from another component's command function when one is given, then from the module's own
// blocks. Texts are FormatMessageW patterns ("%1", "%2!d!").
#pragma once

#include <cstdarg>
#include <cstdint>

#include "foundation/heap_text.h"
#include "foundation/module_def.h"
#include "foundation/xstring.h"
#include "platform/win32/types.h"
#include "vm/protocol/module_entry.h"

// The VM's message callback (CommandeComposante code 2); null until registered.
void SetVMMessageCallback(qx::vm::VMMessageCallback callback);
qx::vm::VMMessageCallback pGetVMMessageCallback();

// The VM's text when it has one (its answer as it is), else the module's own text for the
// current language: the characters written, size - 1 when cut, 0 when there is none.
int32_t nGetMessageText(int32_t messageId, WCHAR* buffer, int32_t size);

// Another component's command function, asked with code 3.
int32_t nGetComponentMessage(qx::vm::CommandeComposanteFn command, int32_t messageId, WCHAR* buffer,
                             int32_t size);
bool bGetComponentMessageAlloc(qx::vm::CommandeComposanteFn command, int32_t messageId,
                               CXHeapText& out);
bool bGetComponentMessage(qx::vm::CommandeComposanteFn command, int32_t messageId, CXString& out);

bool bGetVMMessageAlloc(int32_t messageId, CXHeapText& out);
bool bGetVMMessage(int32_t messageId, CXString& out);

// The whole lookup; command may be null, language 0 is the current language.
bool bGetMessageFromAlloc(const STModuleDef& module, qx::vm::CommandeComposanteFn command,
                          int32_t messageId, CXHeapText& out, int32_t language);
bool bGetMessageFrom(const STModuleDef& module, qx::vm::CommandeComposanteFn command,
                     int32_t messageId, CXString& out);
bool bGetModuleMessageAlloc(int32_t messageId, CXHeapText& out);
bool bGetMessage(const STModuleDef& module, int32_t messageId, CXString& out);

// How formatting a message by id went (the error object reports the two failures apart).
enum class EMessageFormat { kFormatted, kMissing, kEmpty };
EMessageFormat eFormatMessageAlloc(const STModuleDef& module, int32_t messageId, CXHeapText& out,
                                   va_list args);

// The text of messageId, in the current language, formatted with the inserts.
bool bFormatMessageAlloc(const STModuleDef& module, int32_t messageId, CXHeapText& out,
                         va_list args);
bool bFormatMessage(const STModuleDef& module, int32_t messageId, CXString* out, ...);

// FormatMessageW of a pattern with the inserts: the length, or 0 with the out text emptied.
int32_t nFormatMessageAlloc(LPCWSTR pattern, CXHeapText& out, va_list args);
int32_t nFormatMessage(LPCWSTR pattern, CXString& out, va_list args);

// The body of the CommandeComposante export: 2 registers the VM's message callback (1);
// 3 fills an STComposanteMessage (the length); 4 the kind of a message id in the module's
// blocks, or -1; any other code 0. Never throws.
int32_t nCommandeComposante(int32_t code, intptr_t argument);
