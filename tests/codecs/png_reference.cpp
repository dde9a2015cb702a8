/*
 * Moves PNG data between files, byte vectors and libpng. The two readers use libpng's simplified
 * png_image calls, which answer failure with a return value, while the encoder uses the classic
 * write interface, whose errors long-jump. EncodePng therefore owns all vectors and libpng structs
 * and leaves the calls that may jump to bEncodeInto. PngHead builds on PngChunk, so hand-made
 * files get real lengths and CRCs, and bFindPngChunk walks the same chunk layout back. The sink
 * and the global block copy their contents out as vectors for comparison.
 */
#include "png_reference.h"

#include <zlib.h>

#include <csetjmp>
#include <cstring>

#include "platform/win32/files.h"

bool bReadPngReference(const std::string& path, STRendered& out) {
    png_image image;
    // The simplified API wants a zeroed struct with only the version set; the begin call then
    // fills in width and height.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format has to be set before PNG_IMAGE_SIZE, which derives the buffer size from it: 3
    // bytes a pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // Transparent references are composed over black, as a DIB without alpha shows them.
    png_color black = {0, 0, 0};
    // Row stride 0 means rows without padding, top row first, so pixel i starts at byte i * 3.
    if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.nWidth = static_cast<int32_t>(image.width);
    out.nHeight = static_cast<int32_t>(image.height);
    out.pixels.resize(size_t(out.nWidth) * out.nHeight);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        // Bytes 0x12, 0x34, 0x56 become 0x00123456.
        out.pixels[i] = (uint32_t{rgb[i * 3]} << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    }
    return true;
}

namespace {

// The io pointer is the vector that bEncodeInto passed to png_set_write_fn.
void AppendToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// With a null flush callback libpng falls back to its stdio flush, which would take the vector for
// a FILE.
void NoFlush(png_structp) {}

// Only trivial locals below the jump target: libpng's errors jump back here.
bool bEncodeInto(png_structp png, png_infop info, const STPngFileLayout& layout,
                 std::vector<uint8_t>* out, std::vector<png_bytep>* rowTable) {
    // Set before the first call that can fail; a libpng error returns here a second time with a
    // non-zero value.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(png, out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, layout.nWidth, layout.nHeight, layout.nBitDepth, layout.nColourType,
                 layout.bInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty()) {
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    }
    // tRNS holds either alphas for palette entries or one key colour, so a filled trnsAlpha wins
    // over bTrnsColour.
    if (!layout.trnsAlpha.empty()) {
        png_set_tRNS(png, info, layout.trnsAlpha.data(), static_cast<int>(layout.trnsAlpha.size()),
                     nullptr);
    } else if (layout.bTrnsColour) {
        png_set_tRNS(png, info, nullptr, 0, &layout.trnsColour);
    }
    if (layout.bBackground) png_set_bKGD(png, info, &layout.background);
    if (layout.fGamma > 0) png_set_gAMA(png, info, layout.fGamma);
    png_write_info(png, info);
    // Runs all Adam7 passes itself when the layout is interlaced, so rowTable lists full rows in
    // both cases.
    png_write_image(png, rowTable->data());
    png_write_end(png, info);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const STPngFileLayout& layout) {
    std::vector<uint8_t> out;
    const int channels = layout.nColourType == PNG_COLOR_TYPE_RGB          ? 3
                         : layout.nColourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : layout.nColourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                           : 1;
    // Rounded up to whole bytes: 5 grey pixels at 1 bit take (5 + 7) / 8 = 1 byte, 3 RGB pixels at
    // 16 bits take 18.
    const size_t rowBytes = (size_t(layout.nWidth) * channels * layout.nBitDepth + 7) / 8;
    // Checked before the row table is built, as its pointers would otherwise run past the end of
    // rows.
    if (layout.rows.size() != rowBytes * layout.nHeight) return out;
    std::vector<png_bytep> rowTable(layout.nHeight);
    auto* rows = const_cast<uint8_t*>(layout.rows.data());
    for (uint32_t y = 0; y < layout.nHeight; ++y)
        rowTable[y] = rows + y * rowBytes;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // out and rowTable live in this frame, not in bEncodeInto, so an error jump skips no
    // destructor.
    const bool ok = info != nullptr && bEncodeInto(png, info, layout, &out, &rowTable);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // After an error out may hold the start of a file; callers get either a whole file or nothing.
    if (!ok) out.clear();
    return out;
}

// Length (big-endian), type, data, CRC. The type must point to at least 4 characters; the length
// counts the data alone.
std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    const auto length = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(length >> shift));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, nullptr, 0);
    // The CRC covers type and data but not the length, hence the 4 bytes skipped.
    crc = crc32(crc, out.data() + 4, static_cast<uInt>(out.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(crc >> shift));
    return out;
}

std::vector<uint8_t> PngHead(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    for (uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(uint8_t(value >> shift));
    }
    // The three zeros are the compression, filter and interlace methods. Depth and colour type go
    // in unchecked, so headers that no decoder accepts can be made too.
    ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, 0});
    const std::vector<uint8_t> chunk = PngChunk("IHDR", ihdr);
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

bool bReadBackPng(const std::vector<uint8_t>& file, STReadBackPng* out) {
    // The colour type sits at offset 25: signature 8, chunk length and type 8, width and height 8,
    // depth 1. It is read from the file because the decoded image is RGBA whatever the file holds.
    if (file.size() < 26) return false;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    image.format = PNG_FORMAT_RGBA;
    out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out->nWidth = image.width;
    out->nHeight = image.height;
    out->nColourType = file[25];
    return true;
}

bool bFindPngChunk(const std::vector<uint8_t>& file, const char* type, std::vector<uint8_t>* data) {
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t length = (uint32_t{file[at]} << 24) | (uint32_t{file[at + 1]} << 16) |
                                (uint32_t{file[at + 2]} << 8) | file[at + 3];
        // Written as a subtraction, which the loop condition keeps from going below zero; a length
        // near 4 GB cannot wrap it. A chunk that claims more than is left ends the search.
        if (length > file.size() - at - 12) return false;
        if (std::memcmp(file.data() + at + 4, type, 4) == 0) {
            data->assign(file.begin() + at + 8, file.begin() + at + 8 + length);
            return true;
        }
        // 12 is the length, type and CRC fields around the data.
        at += 12 + size_t{length};
    }
    return false;
}

CMemorySink::CMemorySink() {
    m_pStream = pNewStream<CXMemoryStream>();
    m_pStream->bOpen(u"sink", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr);
    m_holder.Attach(m_pStream);
}

// The stream writes straight into m_fixed. The holder is declared after it and so is destroyed
// first, while the buffer still exists.
CMemorySink::CMemorySink(size_t fixedCapacity) : m_fixed(fixedCapacity) {
    m_pStream = pNewStream<CXMemoryStream>();
    m_pStream->bAttach(m_fixed.data(), static_cast<uint32_t>(m_fixed.size()));
    m_pStream->bOpen(u"fixed", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0, nullptr);
    m_holder.Attach(m_pStream);
}

std::vector<uint8_t> CMemorySink::Bytes() const {
    const uint8_t* data = m_pStream->pGetData();
    const auto size = static_cast<size_t>(m_pStream->nGetSize());
    // The buffer has its full capacity from the start, so the position marks how far the writes
    // came. This holds as long as the writer leaves the position at the end of its data.
    if (!m_fixed.empty()) return std::vector<uint8_t>(data, data + m_pStream->nGetPosition());
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

CGlobalDib::CGlobalDib(const std::vector<uint8_t>& bytes)
    : m_hBlock(GlobalAlloc(GMEM_MOVEABLE, bytes.size())) {
    // A failed allocation leaves a null handle; the lock then gives null and nothing is copied.
    if (void* data = GlobalLock(m_hBlock)) {
        std::memcpy(data, bytes.data(), bytes.size());
        GlobalUnlock(m_hBlock);
    }
}

CGlobalDib::~CGlobalDib() {
    if (m_hBlock) GlobalFree(m_hBlock);
}

std::vector<uint8_t> CGlobalDib::Bytes() const {
    std::vector<uint8_t> out;
    if (const auto* data = static_cast<const uint8_t*>(GlobalLock(m_hBlock))) {
        // GlobalSize may be larger than the size asked for, so the result can have extra bytes at
        // its end.
        out.assign(data, data + GlobalSize(m_hBlock));
        GlobalUnlock(m_hBlock);
    }
    return out;
}
