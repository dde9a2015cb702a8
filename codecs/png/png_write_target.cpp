/*
 * Passes libpng's output on to the stream in order, splitting long blocks.
 */
#include "codecs/png/png_write_target.h"

#include <algorithm>
#include <cstdint>

#include "foundation/stream_holder.h"

void PngWriteData(png_structp png, png_bytep data, size_t length) {
    auto* target = static_cast<STPngWriteTarget*>(png_get_io_ptr(png));
    if (target == nullptr || target->pStream == nullptr) png_error(png, "No stream to write to");
    // Stream writes take 32-bit counts.
    while (length > 0) {
        // At most 1 GiB a turn: 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const auto chunk = static_cast<uint32_t>(std::min<size_t>(length, 0x40000000));
        // png_error does not return, so the position advances only after a successful write.
        if (!target->pStream->bWrite(data, chunk, nullptr)) png_error(png, "Write error");
        data += chunk;
        length -= chunk;
    }
}

void PngFlushData(png_structp png) {
    auto* target = static_cast<STPngWriteTarget*>(png_get_io_ptr(png));
    if (target != nullptr && target->pStream != nullptr) target->pStream->bFlush();
}
