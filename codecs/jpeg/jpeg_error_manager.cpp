/*
 * Replaces libjpeg's error routines so that a fatal error stores its text and jumps back to the
 * caller instead of ending the process. InitJpegErrorManager sets up the table, but the jump
 * buffer must also have been set before a library call can fail. ReportJpegError later turns the
 * stored text into an error object.
 */
#include "codecs/jpeg/jpeg_error_manager.h"

#include <cstring>

#include "foundation/image_library_errors.h"
#include "foundation/module_def.h"
#include "foundation/multibyte_to_wide.h"
#include "foundation/xerror.h"

namespace {

constexpr int32_t kLibraryErrorLevel = 3;

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    // The cast relies on the library's struct lying at the start of STJpegErrorManager.
    auto* errors = reinterpret_cast<STJpegErrorManager*>(cinfo->err);
    errors->szMessage[0] = 0;
    (*cinfo->err->format_message)(cinfo, errors->szMessage);
    // The library requires this routine never to return. The jump runs no destructors in the
    // frames it leaves.
    std::longjmp(errors->jump, 1);
}

void JpegOutputNothing(j_common_ptr) {}

void JpegEmitMessage(j_common_ptr cinfo, int level) {
    jpeg_error_mgr* err = cinfo->err;
    if (level < 0) {
        // With the trace level at 0 only the first warning gets as far as the silent output
        // routine, but all are counted.
        if (err->num_warnings == 0 || err->trace_level >= 3) (*err->output_message)(cinfo);
        err->num_warnings++;
    } else if (err->trace_level >= level) {
        (*err->output_message)(cinfo);
    }
}

void JpegReset(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<STJpegErrorManager*>(cinfo->err);
    cinfo->err->num_warnings = 0;
    cinfo->err->msg_code = 0;
    errors->szMessage[0] = 0;
}

}  // namespace

jpeg_error_mgr* InitJpegErrorManager(STJpegErrorManager* errors) {
    // The library's table supplies the message texts; its routines are replaced.
    jpeg_std_error(&errors->mgr);
    errors->mgr.error_exit = JpegErrorExit;
    errors->mgr.emit_message = JpegEmitMessage;
    errors->mgr.output_message = JpegOutputNothing;
    errors->mgr.reset_error_mgr = JpegReset;
    errors->mgr.trace_level = 0;
    errors->mgr.num_warnings = 0;
    errors->szMessage[0] = 0;
    return &errors->mgr;
}

void ReportJpegError(const STJpegErrorManager& errors, CXError* error) {
    if (error == nullptr) return;
    CMultiByteToWide text;
    text.nSet(errors.szMessage, 1252);
    const WCHAR* wide = text.pGetText();
    error->SetError(gModuleDef, kImageErrorCodec, u"jpeg", wide != nullptr ? wide : u"");
    error->SetLevel(kLibraryErrorLevel);
}
