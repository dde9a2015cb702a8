/*
 * Carries a libpng failure out in two steps: the callback stores the text and jumps, and once the
 * guarded call has answered false, the caller passes that text on to its error object.
 */
#include "codecs/png/png_error_jump.h"

#include <cstring>

#include "foundation/image_library_errors.h"
#include "foundation/module_def.h"
#include "foundation/multibyte_to_wide.h"
#include "foundation/xerror.h"

// "Pas assez de mémoire pour charger l'image" in code page 1252.
const char kPngOutOfMemoryText[] = "Pas assez de m\xE9moire pour charger l'image";

void PngErrorJump(png_structp png, png_const_charp message) {
    auto* state = static_cast<STPngErrorState*>(png_get_error_ptr(png));
    if (state != nullptr) {
        const char* text = message != nullptr ? message : "";
        // Cut at 255 bytes to leave room for the terminator.
        const size_t length = strnlen(text, sizeof(state->szMessage) - 1);
        std::memcpy(state->szMessage, text, length);
        state->szMessage[length] = 0;
    }
    // The 1 makes setjmp return non-zero in bRunPngGuarded, which then answers false.
    png_longjmp(png, 1);
}

void PngWarningIgnore(png_structp, png_const_charp) {}

void ReportPngError(const char* message, CXError* error) {
    if (error == nullptr) return;
    CMultiByteToWide text;
    text.nSet(message, 1252);
    const WCHAR* wide = text.pGetText();
    error->SetError(gModuleDef, kImageErrorCodec, u"png", wide != nullptr ? wide : u"");
}
