/*
 * Lets libtiff read and write through a CStreamHolder. TiffOpenStream passes the client record to
 * libtiff as its opaque handle, and the stream procedures fetch the stream from that record at
 * each call. Clearing pStream therefore cuts a live handle off without closing it. The record is
 * used by address, so it must stay alive until the TIFF handle is closed.
 */
#include "codecs/tiff/tiff_client.h"

#include <cstdint>
#include <cstdio>

#include "foundation/stream_holder.h"

namespace {

CStreamHolder* pStreamOf(thandle_t handle) {
    return static_cast<STTiffClient*>(handle)->pStream;
}

tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t size) {
    CStreamHolder* stream = pStreamOf(handle);
    uint32_t read = 0;
    // The stream calls take a 32-bit count, so larger requests are refused rather than cut. A
    // short read is no failure here: the byte count goes back to libtiff, which compares it with
    // what it asked for.
    if (stream == nullptr || size < 0 || size > INT32_MAX) return -1;
    if (!stream->bRead(buffer, static_cast<uint32_t>(size), &read)) return -1;
    return static_cast<tmsize_t>(read);
}

tmsize_t TiffWrite(thandle_t handle, void* buffer, tmsize_t size) {
    CStreamHolder* stream = pStreamOf(handle);
    uint32_t written = 0;
    if (stream == nullptr || size < 0 || size > INT32_MAX) return -1;
    if (!stream->bWrite(buffer, static_cast<uint32_t>(size), &written)) return -1;
    return static_cast<tmsize_t>(written);
}

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    CStreamHolder* stream = pStreamOf(handle);
    if (stream == nullptr) return static_cast<toff_t>(-1);
    const int32_t origin = whence == SEEK_SET   ? kSeekBegin
                           : whence == SEEK_CUR ? kSeekCurrent
                                                : kSeekEnd;
    // toff_t is unsigned; the cast to a signed offset turns a backward move from the current
    // position or the end into a negative number again.
    if (!stream->bSeek(static_cast<int64_t>(offset), origin)) return static_cast<toff_t>(-1);
    return static_cast<toff_t>(stream->nGetPosition());
}

int TiffClose(thandle_t) {
    return 0;  // the stream's owner closes it
}

toff_t TiffSize(thandle_t handle) {
    CStreamHolder* stream = pStreamOf(handle);
    return stream ? static_cast<toff_t>(stream->nGetSize()) : 0;
}

int TiffMap(thandle_t, void**, toff_t*) {
    // Zero means the file cannot be mapped, so libtiff uses the read procedure instead.
    return 0;
}

void TiffUnmap(thandle_t, void*, toff_t) {}

int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;  // handled: nothing reaches the process-wide handlers
}

struct STOptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

TiffPtr TiffOpenStream(STTiffClient* client, const char* mode) {
    // The options are needed during the open call only, as libtiff copies the handlers into the
    // handle.
    std::unique_ptr<TIFFOpenOptions, STOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
    return TiffPtr(TIFFClientOpenExt("TIFF IMAGE", mode, client, TiffRead, TiffWrite, TiffSeek,
                                     TiffClose, TiffSize, TiffMap, TiffUnmap, options.get()));
}
