/*
 * Supplies the decompressor with bytes from a stream, starting at the stream's current position.
 * The library uses up the buffer and asks for a refill when it runs dry; skipping works through
 * the same refill, so no seeking is needed. The manager lives in the library's permanent pool
 * together with its buffer.
 */
#include "codecs/jpeg/jpeg_stream_source.h"

#include <jerror.h>

#include "foundation/stream_holder.h"

namespace {

constexpr uint32_t kBlockBytes = 4096;

struct STJpegStreamSource {
    jpeg_source_mgr mgr;  // first: the library hands its address back
    CStreamHolder* pStream;
    // Separates an input with no bytes at all from one that ends later; cleared by the first
    // successful fill.
    bool bStartOfFile;
    JOCTET buffer[kBlockBytes];
};

STJpegStreamSource* pSourceOf(j_decompress_ptr cinfo) {
    return reinterpret_cast<STJpegStreamSource*>(cinfo->src);
}

void InitSource(j_decompress_ptr cinfo) {
    pSourceOf(cinfo)->bStartOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    STJpegStreamSource* source = pSourceOf(cinfo);
    uint32_t read = 0;
    // A failed read counts as the end of the input, so it raises an error only on the first block.
    if (!source->pStream->bRead(source->buffer, kBlockBytes, &read) || read == 0) {
        if (source->bStartOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        read = 2;
    }
    source->mgr.next_input_byte = source->buffer;
    source->mgr.bytes_in_buffer = read;
    source->bStartOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* mgr = cinfo->src;
    // Skipping 5000 bytes with 1000 buffered leaves 4000; a full refill of 4096 then ends with 96
    // unread. Past the end each refill supplies two bytes, so the loop still finishes.
    while (count > static_cast<long>(mgr->bytes_in_buffer)) {
        count -= static_cast<long>(mgr->bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    mgr->next_input_byte += count;
    mgr->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

}  // namespace

void JpegStreamSource(j_decompress_ptr cinfo, CStreamHolder* stream) {
    if (cinfo->src == nullptr) {
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(STJpegStreamSource)));
    }
    STJpegStreamSource* source = pSourceOf(cinfo);
    source->mgr.init_source = InitSource;
    source->mgr.fill_input_buffer = FillInputBuffer;
    source->mgr.skip_input_data = SkipInputData;
    source->mgr.resync_to_restart = jpeg_resync_to_restart;
    source->mgr.term_source = TermSource;
    source->mgr.next_input_byte = nullptr;
    // An empty buffer makes the library's first access call the fill function.
    source->mgr.bytes_in_buffer = 0;
    source->pStream = stream;
    source->bStartOfFile = true;
}
