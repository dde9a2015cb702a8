// Decoding a JPEG stream into the codec's DIB and reading its header information.
#include <algorithm>

#include "codecs/codec_helpers.h"
#include "codecs/jpeg/jpeg_markers.h"
#include "codecs/jpeg/jpeg_records.h"
#include "codecs/jpeg/jpeg_stream_source.h"
#include "codecs/jpeg_codec.h"
#include "foundation/stream_holder.h"
#include "foundation/xstring.h"
#include "image/byte_block.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/image_info_text.h"

namespace {

// An upper bound for each call. The library may deliver fewer rows, so the loop goes by
// output_scanline and not by this number.
constexpr int kRowsPerRead = 4;
constexpr uint32_t kGreyTableEntries = 256;

// Grey pictures stay grey; three-component pictures (YCbCr or RGB) come out as B, G, R.
// Four-component and unknown pictures are not decoded.
bool bChooseOutput(j_decompress_ptr cinfo) {
    // jpeg_color_space is known only after jpeg_read_header, and the output space must be set
    // before jpeg_start_decompress. JCS_EXT_BGR already has the byte order of a 24-bit DIB, so the
    // rows need no swapping.
    switch (cinfo->jpeg_color_space) {
        case JCS_GRAYSCALE:
            cinfo->out_color_space = JCS_GRAYSCALE;
            return true;
        case JCS_YCbCr:
        case JCS_RGB:
            cinfo->out_color_space = JCS_EXT_BGR;
            return true;
        default:
            return false;
    }
}

// The DIB the picture needs fits the module's decoder limit.
bool bFitsLimit(uint64_t width, uint64_t height, int components) {
    // Rounds the row up to 4 bytes: 5 pixels of 3 components are 15 bytes and take 16. The product
    // with the height must fit 32 bits because biSizeImage is a DWORD.
    const uint64_t stride = (width * static_cast<uint64_t>(components) + 3) & ~uint64_t{3};
    return width > 0 && height > 0 && width * height <= kMaxDibPixels &&
           stride * height <= UINT32_MAX;
}

}  // namespace

bool CCodecJpeg::bLoadFromStream(CStreamHolder* stream, int32_t, CXError*) {
    return bDecode(stream, false);
}

bool CCodecJpeg::bLoadInfo(CStreamHolder* stream, int32_t, CXError*) {
    return bDecode(stream, true);
}

// Serves both full loads and header-only loads; the latter store the size and the saved markers
// but no DIB header or rows. Library calls that can fail run inside record.bRun, and a false
// return from it means the library gave up.
bool CCodecJpeg::bDecode(CStreamHolder* stream, bool headerOnly) {
    auto* data = static_cast<CDibData*>(pNewDibData());
    if (data == nullptr || stream == nullptr) return false;
    FreeMetadataSegments();
    CJpegDecompressRecord record;
    if (!record.bCreate()) return false;
    j_decompress_ptr cinfo = record.p();
    bool supported = false;
    bool fits = false;
    if (!record.bRun([&] {
            // The source must be in place before anything is read, and marker saving must be set
            // up before jpeg_read_header, which is the call that passes over the markers.
            JpegStreamSource(cinfo, stream);
            SaveJpegMarkers(cinfo);
            jpeg_read_header(cinfo, TRUE);
            supported = bChooseOutput(cinfo);
            fits = bFitsLimit(cinfo->image_width, cinfo->image_height, cinfo->num_components);
            if (supported && fits) jpeg_start_decompress(cinfo);
        })) {
        return false;
    }
    // Kept apart from the library's own failures: the header was read, but the colour space or the
    // size is not one this decoder takes.
    if (!supported || !fits) return false;
    const int components = cinfo->output_components;
    const auto width = static_cast<int32_t>(cinfo->output_width);
    const auto height = static_cast<int32_t>(cinfo->output_height);
    const int32_t bits = components * 8;
    if (components != 1 && components != 3) return false;

    if (!headerOnly) {
        const uint64_t stride = (uint64_t(width) * components + 3) & ~uint64_t{3};
        const uint64_t bytes = stride * uint64_t(height);
        const uint32_t headerBytes = nBitmapInfoSize(bits);
        CByteBlock header = pAllocBytes(headerBytes, true);
        // The rows are left uninitialised, which is why the loop below clears the padding itself.
        CByteBlock rows = pAllocBytes(bytes, false);
        if (!header || !rows) return false;
        auto* info = reinterpret_cast<BITMAPINFO*>(header.get());
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = width;
        info->bmiHeader.biHeight = height;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = static_cast<uint16_t>(bits);
        info->bmiHeader.biCompression = BI_RGB;
        info->bmiHeader.biSizeImage = static_cast<DWORD>(bytes);
        if (components == 1) {
            // Grey samples are used as table indexes, so entry i has to be the grey of level i.
            for (uint32_t i = 0; i < kGreyTableEntries; ++i) {
                const auto level = static_cast<BYTE>(i);
                info->bmiColors[i] = RGBQUAD{level, level, level, 0};
            }
        }
        // Taken before the block is moved into the data object; the move hands over ownership and
        // the memory stays where it is.
        uint8_t* first = rows.get();
        data->SetHeader(std::move(header), headerBytes);
        data->SetBits(std::move(rows), bytes);
        // Rows are bottom-up: the first decoded row is the last in memory. Padding bytes past
        // the pixels are zeroed per row.
        if (!record.bRun([&] {
                JSAMPROW targets[kRowsPerRead];
                while (cinfo->output_scanline < cinfo->output_height) {
                    const JDIMENSION done = cinfo->output_scanline;
                    const int count =
                        std::min<int>(kRowsPerRead, static_cast<int>(cinfo->output_height - done));
                    for (int i = 0; i < count; ++i) {
                        // With a height of 10 and 4 rows done, the second target of the batch is
                        // row 10 - 1 - 4 - 1 = 4 from the start of memory.
                        uint8_t* row = first + (uint64_t(height) - 1 - done - i) * stride;
                        for (uint64_t pad = uint64_t(width) * components; pad < stride; ++pad)
                            row[pad] = 0;
                        targets[i] = row;
                    }
                    jpeg_read_scanlines(cinfo, targets, static_cast<JDIMENSION>(count));
                }
            })) {
            // Drops the partly filled rows, so a failed decode does not leave half a picture in
            // the data.
            data->SetBits(CByteBlock(), 0);
            return false;
        }
    }
    // Must come before jpeg_finish_decompress, which releases the memory that holds the saved
    // markers.
    TakeSavedMarkers(cinfo, *this);
    // Skipped for header-only loads, because the library treats finishing before all rows were
    // read as an error.
    if (!headerOnly && !record.bRun([&] { jpeg_finish_decompress(cinfo); })) return false;

    data->SetSize(width, height);
    const RECT whole = {0, 0, width, height};
    SetSourceRect(&whole);
    SetFrameSourceRect(whole);
    SetDeviceFrame(0);
    return true;
}

// Makes no check of colour space or size, so it also describes pictures that bDecode refuses.
bool CCodecJpeg::bGetInfo(CStreamHolder* stream, CXError*, SIZE* size, int32_t* bits,
                          CXString& text) {
    if (stream == nullptr) return false;
    CJpegDecompressRecord record;
    if (!record.bCreate()) return false;
    j_decompress_ptr cinfo = record.p();
    if (!record.bRun([&] {
            JpegStreamSource(cinfo, stream);
            jpeg_read_header(cinfo, TRUE);
            // Fills in the output size and component count without starting the decompression.
            jpeg_calc_output_dimensions(cinfo);
        })) {
        return false;
    }
    // With the default output space a grey picture of 8-bit samples gives 8 and a YCbCr one 3 * 8
    // = 24.
    const int32_t depth = cinfo->out_color_components * cinfo->data_precision;
    const SIZE found{static_cast<LONG>(cinfo->output_width),
                     static_cast<LONG>(cinfo->output_height)};
    if (size != nullptr) *size = found;
    if (bits != nullptr) *bits = depth;
    FormatImageInfoText(text, 1081, found.cx, found.cy, depth);
    IXStream* inner = stream->pGetStream();
    // Reading the header moved the stream; going back to the start lets a load follow.
    if (inner != nullptr) inner->bSeek(0, kSeekBegin);
    return true;
}
