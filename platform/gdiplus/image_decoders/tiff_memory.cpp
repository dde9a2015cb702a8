/*
 * Gives libtiff a file made of memory, through callbacks that share one TiffMemory record. A
 * reader has readData set and a fixed size; a writer has writeData set, and its vector grows as
 * libtiff writes. Both keep their position in at, which Read, Write and Seek move.
 */
#include "platform/gdiplus/image_decoders/tiff_memory.h"

#include <cstring>

namespace qx::gdip {

namespace {

tmsize_t Read(thandle_t h, void* out, tmsize_t n) {
    auto* m = static_cast<TiffMemory*>(h);
    // A writer reads back what it wrote when it links its directories.
    const uint8_t* data = m->writeData != nullptr ? m->writeData->data() : m->readData;
    if (data == nullptr || n < 0 || m->at >= m->size) return 0;
    // A read across the end is cut short, and the count returned tells libtiff so.
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(n), m->size - m->at);
    std::memcpy(out, data + m->at, count);
    m->at += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t Write(thandle_t h, void* data, tmsize_t n) {
    auto* m = static_cast<TiffMemory*>(h);
    if (m->writeData == nullptr || n < 0) return 0;
    const uint64_t end = m->at + static_cast<uint64_t>(n);
    try {
        // Growing from a position past the end fills the gap with zeros. An exception must not
        // pass through libtiff, so failure becomes a count of 0.
        if (end > m->writeData->size()) m->writeData->resize(end);
    } catch (...) {
        return 0;
    }
    std::memcpy(m->writeData->data() + m->at, data, static_cast<size_t>(n));
    m->at = end;
    m->size = m->writeData->size();
    return n;
}

toff_t Seek(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<TiffMemory*>(h);
    uint64_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
    // offset is unsigned, so a step back relies on wrapping: at 100, an offset of -20 gives 80.
    const uint64_t target = base + offset;
    // A reader may stand at the end but not beyond it; a writer may go past and fill in later.
    if (m->readData != nullptr && target > m->size) return static_cast<toff_t>(-1);
    m->at = target;
    return target;
}

int Close(thandle_t) {
    return 0;
}

toff_t Size(thandle_t h) {
    return static_cast<TiffMemory*>(h)->size;
}

// 0 means no mapping, so libtiff goes through Read.
int Map(thandle_t, void**, toff_t*) {
    return 0;
}
void Unmap(thandle_t, void*, toff_t) {}

void Quiet(const char*, const char*, va_list) {}

TiffPtr Open(const char* mode, TiffMemory& memory) {
    // These handlers are global to libtiff, so they silence every other use of it in the process
    // too.
    TIFFSetErrorHandler(Quiet);
    TIFFSetWarningHandler(Quiet);
    return TiffPtr(
        TIFFClientOpen("memory", mode, &memory, Read, Write, Seek, Close, Size, Map, Unmap));
}

}  // namespace

TiffPtr OpenTiffForReading(std::span<const uint8_t> data, TiffMemory& memory) {
    memory = TiffMemory{data.data(), nullptr, data.size(), 0};
    return Open("rm", memory);
}

TiffPtr OpenTiffForWriting(std::vector<uint8_t>& out, TiffMemory& memory) {
    out.clear();
    memory = TiffMemory{nullptr, &out, 0, 0};
    return Open("w", memory);
}

}  // namespace qx::gdip
