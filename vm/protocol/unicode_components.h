// The runtime's Unicode components as the text layout sees them: "UnicodeManager" (proxy code
// 76) answers the script of a character, "UnicodeRenderer" (77) reorders right-to-left text.
// Both are asked of the VM's services object for component 59.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"
#include "vm/protocol/vm_services.h"

inline constexpr int32_t kUnicodeComposante = 59;
inline constexpr int32_t kUnicodeManagerProxy = 76;
inline constexpr int32_t kUnicodeRendererProxy = 77;
inline constexpr WCHAR kUnicodeManagerName[] = u"UnicodeManager";
inline constexpr WCHAR kUnicodeRendererName[] = u"UnicodeRenderer";

class IUnicodeManagerProxy : public IComposanteProxy {
public:
    // Slot 7: the script of a code point in ICU's UScriptCode numbering; 0 (Common) also for
    // characters that inherit the script of the one before them.
    virtual int32_t nGetScriptCode(uint32_t codePoint) = 0;

protected:
    ~IUnicodeManagerProxy() = default;
};

class IUnicodeRendererProxy : public IComposanteProxy {
public:
    // Slot 7: one right-to-left text item of `length` units in display order into out (room
    // for `capacity` units); answers the units written, never more than `length`, or -1.
    // The three words are the layout's options (2, 1, 0).
    virtual int32_t nReorderText(const WCHAR* text, int32_t length, WCHAR* out, int32_t capacity,
                                 int32_t direction, int32_t mode, int32_t flags) = 0;

protected:
    ~IUnicodeRendererProxy() = default;
};
