// libjpeg's errors as a jump back to the caller's setjmp, with its messages kept quiet.
#pragma once

// jpeglib.h needs FILE and size_t before it.
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>

namespace qx::gdip {

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

inline void JumpOnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}
inline void IgnoreJpegMessage(j_common_ptr, int) {}

inline jpeg_error_mgr* QuietJpegErrors(JpegErrors& errors) {
    jpeg_error_mgr* base = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnJpegError;
    errors.base.emit_message = IgnoreJpegMessage;
    return base;
}

}  // namespace qx::gdip
