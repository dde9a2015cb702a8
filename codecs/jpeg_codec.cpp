#include "codecs/jpeg_codec.h"

#include <cstdint>
#include <cstring>

#include "codecs/jpeg/jpeg_writer.h"
#include "codecs/stream_probe.h"

bool CCodecJpeg::bMatchStream(CStreamHolder* stream) {
    uint8_t head[32] = {};
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    if (read < 32) return false;
    // The first FF D8 must open the data or follow a 12-byte prefix.
    for (int32_t i = 0; i + 1 < 32 && i <= 29; ++i) {
        if (head[i] == 0xFF && head[i + 1] == 0xD8) return i == 0 || i == 12;
    }
    return false;
}

bool CCodecJpeg::bSaveFromDib(void* source, void* options, void* extra, CXError* error) {
    auto dib = static_cast<HGLOBAL>(source);
    auto name = static_cast<LPCWSTR>(options);
    if (dib == nullptr || name == nullptr) return false;
    // Keep the segments and refresh a thumbnail the EXIF already holds.
    STJpegSaveOptions record{};
    record.nQuality = static_cast<int32_t>(reinterpret_cast<intptr_t>(extra));
    record.nFlags = 5;
    record.pSegmentSource = this;
    record.nDensity = -1;
    return bSaveDibAsJpegFile(dib, name, &record, error, pGetOwner());
}
