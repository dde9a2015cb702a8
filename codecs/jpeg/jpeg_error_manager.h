// How the module's libjpeg calls fail: the library's error exit jumps back to the guarded call
// (a C++ exception must never cross libjpeg's C frames), keeping the library's message for the
// caller's error object. Warnings and traces are counted as the library does, never shown.
#pragma once

#include <csetjmp>

#include "codecs/jpeg/jpeg_library.h"

class CXError;

struct STJpegErrorManager {
    jpeg_error_mgr mgr;  // first: the library hands its address back
    std::jmp_buf jump;
    char szMessage[JMSG_LENGTH_MAX];
};

// Fills the manager; the result goes into the library record's `err`.
jpeg_error_mgr* InitJpegErrorManager(STJpegErrorManager* errors);

// Runs `body` with the manager's jump target set; false when the library raised an error
// during it. The body must keep no object with a destructor alive across a library call.
template <typename TBody>
bool bRunJpegGuarded(STJpegErrorManager& errors, TBody&& body) {
    if (setjmp(errors.jump) != 0) return false;
    body();
    return true;
}

// Error 250001 with "jpeg" and the library's message, level 3, into `error` when given.
void ReportJpegError(const STJpegErrorManager& errors, CXError* error);

// The memory the library may take for one picture (whole-image buffers of progressive and
// multi-scan files): larger needs fail instead of exhausting memory.
inline constexpr long kJpegMemoryLimit = 1L << 30;
