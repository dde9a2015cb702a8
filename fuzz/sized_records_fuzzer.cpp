// Size-versioned records: drawing parameters read from a serialized record of any size and
// content, and pen, gradient and text-format records whose size word says anything, each
// field read only when the record holds it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "draw/model/draw_params.h"
#include "draw/model/draw_params_record.h"
#include "draw/model/draw_pen.h"
#include "draw/model/gradient_desc.h"
#include "draw/model/text_format.h"
#include "foundation/serial_buffer.h"

namespace {

// The record's bytes from the input, its size word kept as the input says, the rest zero.
template <typename TRecord>
void Overlay(TRecord* record, const uint8_t* data, size_t size) {
    std::memset(static_cast<void*>(record), 0, sizeof(TRecord));
    std::memcpy(static_cast<void*>(record), data, size < sizeof(TRecord) ? size : sizeof(TRecord));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    CXSerialBuffer buffer;
    if (buffer.Write(data, static_cast<uint32_t>(size)) &&
        buffer.Seek(0, CXSerialBuffer::kSeekFromStart)) {
        for (int i = 0; i < 4; ++i) {
            CDrawParams params;
            ReadDrawParams(buffer, &params);
        }
    }

    CDrawPen pen;
    Overlay(&pen, data, size);
    pen.nGetStyle();
    pen.dGetWidth();
    pen.GetColour();
    pen.nGetLineJoin();
    pen.dGetMiterLimit();
    pen.nGetDashCap();

    CGradientDesc gradient(nullptr, nullptr);
    Overlay(&gradient, data, size);
    gradient.GetFirstColour();
    gradient.dGetAngle();
    const int32_t colours = gradient.nGetColourCount();
    for (int32_t index = -1; index <= 8 && index <= colours; ++index) {
        gradient.GetExtraColour(index);
        gradient.nGetExtraPosition(index);
    }

    CTextFormat format(0, 0);
    Overlay(&format, data, size);
    format.nGetVerticalAlign();
    format.GetColour();
    format.nGetTabLength();
    format.nGetTabStopCount();
    format.nGetFixedAdvance();
    return 0;
}
