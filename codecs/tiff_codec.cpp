#include "codecs/tiff_codec.h"

#include <tiffio.h>

#include <cstdint>
#include <cstdio>

#include "codecs/stream_probe.h"
#include "foundation/stream_holder.h"

bool CCodecTiff::bMatchStream(CStreamHolder* stream) {
    uint8_t head[8] = {};
    if (nReadStreamHead(stream, head, sizeof(head)) < 8) return false;
    return (head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
           (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42);
}

namespace {

// libtiff's client procedures over a CStreamHolder.
CStreamHolder* pHolderOf(thandle_t handle) {
    return static_cast<CStreamHolder*>(handle);
}

tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t size) {
    uint32_t read = 0;
    if (size < 0 || size > INT32_MAX) return -1;
    if (!pHolderOf(handle)->bRead(buffer, static_cast<uint32_t>(size), &read)) return -1;
    return static_cast<tmsize_t>(read);
}

tmsize_t TiffWrite(thandle_t handle, void* buffer, tmsize_t size) {
    uint32_t written = 0;
    if (size < 0 || size > INT32_MAX) return -1;
    if (!pHolderOf(handle)->bWrite(buffer, static_cast<uint32_t>(size), &written)) return -1;
    return static_cast<tmsize_t>(written);
}

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    CStreamHolder* stream = pHolderOf(handle);
    const int32_t origin = whence == SEEK_SET   ? kSeekBegin
                           : whence == SEEK_CUR ? kSeekCurrent
                                                : kSeekEnd;
    if (!stream->bSeek(static_cast<int64_t>(offset), origin)) return static_cast<toff_t>(-1);
    return static_cast<toff_t>(stream->nGetPosition());
}

int TiffClose(thandle_t) {
    return 0;
}

toff_t TiffSize(thandle_t handle) {
    return static_cast<toff_t>(pHolderOf(handle)->nGetSize());
}

int TiffMap(thandle_t, void**, toff_t*) {
    return 0;
}

void TiffUnmap(thandle_t, void*, toff_t) {}

}  // namespace

bool bWriteTiffStrip(CStreamHolder* stream, const STTiffStripInfo& info, const void* data,
                     uint32_t size) {
    if (stream == nullptr || data == nullptr) return false;
    static const uint8_t kHeader[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
    uint32_t written = 0;
    if (!stream->bWrite(kHeader, sizeof(kHeader), &written) || written != sizeof(kHeader) ||
        !stream->bSeek(0, kSeekBegin)) {
        return false;
    }
    TIFF* tiff = TIFFClientOpen("strip", "w", stream, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                TiffSize, TiffMap, TiffUnmap);
    if (tiff == nullptr) return false;
    TIFFCreateDirectory(tiff);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, info.nWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, info.nHeight);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, info.nSamplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, info.nPlanarConfig);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, info.nPhotometric);
    const tmsize_t stored = TIFFWriteEncodedStrip(tiff, 0, const_cast<void*>(data), size);
    TIFFClose(tiff);
    return stored == static_cast<tmsize_t>(size);
}
