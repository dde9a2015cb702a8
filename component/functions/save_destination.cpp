/*
 * Saves a destination or a picture to a file or to memory and answers through a VM value. A
 * destination that saves itself does the whole job; otherwise its picture goes to SaveSurface,
 * which opens, writes and commits, in that order. The answer is set to false first, so each early
 * return reports failure. A committed file turns it to true, a memory save replaces it with the
 * bytes.
 */
#include "component/functions/save_destination.h"

#include "component/functions/save_file.h"
#include "component/image_type/counted_ref.h"
#include "draw/model/image_draw_params.h"
#include "draw/picture.h"
#include "foundation/drawing_errors.h"
#include "foundation/module_def.h"
#include "foundation/xerror.h"
#include "image/pictures/codec_save_params.h"
#include "platform/win32/kernel.h"
#include "vm/vm_value.h"
#include "vm/zep_image.h"

namespace {

// The level of a stream's failure copied into the call's error.
constexpr int32_t kSaveErrorLevel = 2;

// A request for the picture that is to be written.
constexpr int32_t kPictureForSaving = 512;

void ReportNotOpened(CXError* error, CSaveFile& file) {
    if (error == nullptr) return;
    CXError* const streamError = file.pGetHolder()->pGetError();
    // The stream's own error says more than the general one, so it is copied when there is one;
    // otherwise the error names the file.
    if (streamError != nullptr && streamError->bIsError()) {
        error->CopyAll(*streamError);
        error->SetLevel(kSaveErrorLevel);
        return;
    }
    error->SetError(gModuleDef, kDrawErrorFileNotOpened, file.pGetName());
}

void ReportNotReplaced(CXError* error, CSaveFile& file) {
    // An error already recorded is kept.
    if (error == nullptr || error->bIsError()) return;
    // Read before anything else is called, since a later system call could overwrite the thread's
    // last error.
    const DWORD reason = GetLastError();
    error->SetError(gModuleDef, kDrawErrorFileNotOpened, file.pGetName());
    error->SetSystemError(reason);
}

}  // namespace

void SaveDestination(CXError* error, CVMValue* result, IZEPImage* destination, LPCWSTR name,
                     CImageDrawParams& options, int32_t bitsPerPixel, uint32_t colour) {
    if (result == nullptr) return;
    result->SetBoolean(0);
    if (destination == nullptr) return;
    if (destination->bSavesItself()) {
        int32_t codec = kSaveCodecBmp;
        STCodecParams storage;
        const intptr_t parameters = pCodecParamsFromSaveOptions(&options, &codec, &storage);
        destination->SaveThroughCodec(name, codec, reinterpret_cast<void*>(parameters),
                                      bitsPerPixel, result, error);
        return;
    }
    // An empty destination answers false without an error, and no picture is requested from it.
    if (destination->nGetWidth() == 0 || destination->nGetHeight() == 0) return;
    // Holds the picture's reference until SaveSurface has returned.
    TCountedRef<CPicture> picture(
        destination->pGetPicture(kPictureForSaving, bitsPerPixel, colour));
    SaveSurface(error, result, picture.Get(), name, options);
}

void SaveSurface(CXError* error, CVMValue* result, CPicture* picture, LPCWSTR name,
                 const CImageDrawParams& options) {
    if (result == nullptr) return;
    result->SetBoolean(0);
    // Nothing to write: no file is made.
    if (picture == nullptr) return;
    CSaveFile file;
    if (!file.bOpen(name, options.nKind)) {
        ReportNotOpened(error, file);
        return;
    }
    // Returning here skips the commit, so a picture that failed to write is not put in place as
    // the finished file.
    if (!picture->bSaveToStream(file.pGetHolder(), &options, error)) return;
    if (!file.bCommit()) {
        ReportNotReplaced(error, file);
        return;
    }
    if (!file.bInMemory()) {
        result->SetBoolean(1);
        return;
    }
    // For a memory save the answer is the buffer itself, not true; a size of 0 answers false.
    const int64_t size = file.nGetByteCount();
    // The buffer holds at most 2 GB; a failed copy answers false, never an empty buffer.
    if (size <= 0 || size > INT32_MAX ||
        result->nSetBuffer(file.pGetBytes(), static_cast<int32_t>(size)) != 0) {
        result->SetBoolean(0);
    }
}
