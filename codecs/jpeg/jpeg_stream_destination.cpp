/*
 * Passes the compressor's output to a stream. The library fills a 4096-byte buffer and calls back
 * when it is full; the end of compression writes the remainder and flushes. The manager and its
 * buffer live in the library's own pools, so they go away with the record, and errors leave
 * through the library's error exit.
 */
#include "codecs/jpeg/jpeg_stream_destination.h"

#include <jerror.h>

#include "foundation/stream_holder.h"

namespace {

constexpr uint32_t kBlockBytes = 4096;

struct STJpegStreamDestination {
    jpeg_destination_mgr mgr;  // first: the library hands its address back
    CStreamHolder* pStream;
    JOCTET* pBuffer;
};

STJpegStreamDestination* pDestinationOf(j_compress_ptr cinfo) {
    return reinterpret_cast<STJpegStreamDestination*>(cinfo->dest);
}

void WriteOrFail(j_compress_ptr cinfo, uint32_t bytes) {
    STJpegStreamDestination* destination = pDestinationOf(cinfo);
    uint32_t written = 0;
    // Output that ends exactly on a block boundary leaves nothing for the last write.
    if (bytes == 0) return;
    if (!destination->pStream->bWrite(destination->pBuffer, bytes, &written) || written != bytes)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

void InitDestination(j_compress_ptr cinfo) {
    STJpegStreamDestination* destination = pDestinationOf(cinfo);
    // The image pool is released when the picture is finished or aborted, so a buffer is allocated
    // for each picture.
    destination->pBuffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kBlockBytes));
    destination->mgr.next_output_byte = destination->pBuffer;
    destination->mgr.free_in_buffer = kBlockBytes;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    // The whole block is written without consulting free_in_buffer, which libjpeg does not keep up
    // to date for this call.
    WriteOrFail(cinfo, kBlockBytes);
    STJpegStreamDestination* destination = pDestinationOf(cinfo);
    destination->mgr.next_output_byte = destination->pBuffer;
    destination->mgr.free_in_buffer = kBlockBytes;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    STJpegStreamDestination* destination = pDestinationOf(cinfo);
    // Here the count is current: 4000 bytes free means 96 are still to be written.
    WriteOrFail(cinfo, kBlockBytes - static_cast<uint32_t>(destination->mgr.free_in_buffer));
    if (!destination->pStream->bFlush()) ERREXIT(cinfo, JERR_FILE_WRITE);
}

}  // namespace

void JpegStreamDest(j_compress_ptr cinfo, CStreamHolder* stream) {
    // The manager is allocated once per record; a later call reuses it with the new stream.
    if (cinfo->dest == nullptr) {
        cinfo->dest = static_cast<jpeg_destination_mgr*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT,
                                       sizeof(STJpegStreamDestination)));
    }
    STJpegStreamDestination* destination = pDestinationOf(cinfo);
    destination->mgr.init_destination = InitDestination;
    destination->mgr.empty_output_buffer = EmptyOutputBuffer;
    destination->mgr.term_destination = TermDestination;
    destination->pStream = stream;
    destination->pBuffer = nullptr;
}
