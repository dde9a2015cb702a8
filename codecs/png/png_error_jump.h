// How the module's libpng calls fail: libpng's errors end in a jump back to the guarded call
// (a C++ exception must never cross libpng's C frames), the message kept for the caller's
// error object. Shared by the PNG reader and the PNG writer.
#pragma once

#include <png.h>

#include <csetjmp>

class CXError;

// What a libpng error leaves behind: its message (code page 1252), cut to fit.
struct STPngErrorState {
    char szMessage[256];
};

// The error callback: keeps the message in the STPngErrorState given to libpng as its error
// pointer and jumps back to the guarded call.
[[noreturn]] void PngErrorJump(png_structp png, png_const_charp message);
// Warnings are not reported.
void PngWarningIgnore(png_structp png, png_const_charp message);

// Runs `body` with libpng's jump target set; false when libpng raised an error during it.
// A jump skips the frames in between: the body must keep no object with a destructor alive
// across a libpng call.
template <typename TBody>
bool bRunPngGuarded(png_structp png, TBody&& body) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    body();
    return true;
}

// The message the decoder and the writers give when their own allocations fail.
extern const char kPngOutOfMemoryText[];

// Error 250001 with the inserts "png" and the message (code page 1252) into `error`, when
// one is given.
void ReportPngError(const char* message, CXError* error);
