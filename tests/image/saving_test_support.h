// Helpers of the saving tests: a scratch folder, packed DIBs in global memory, memory streams
// that collect what is written, and files decoded back into top-first B, G, R, A pixels.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "draw/picture.h"
#include "draw/picture_factories.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "image/image_facade.h"
#include "image/image_pixel_view.h"
#include "memory_out_stream.h"
#include "platform/win32/files.h"
#include "platform/win32/global_memory.h"

using Bytes = std::vector<uint8_t>;
using PicturePtr = std::unique_ptr<CPicture, PictureRelease>;

// Assembles the value byte by byte, so neither alignment nor the host's byte order matters: 28 00
// 00 00 gives 40. Each byte is widened before the shift to keep the top one out of a sign bit. The
// caller ensures that at + 3 is inside the vector.
inline uint32_t Le32(const Bytes& bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

inline uint16_t Le16(const Bytes& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline bool bContains(const Bytes& bytes, const char* text) {
    // The string leaves out the terminating zero, so the text is also found in the middle of other
    // data.
    const std::string needle(text);
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

// A fresh folder, removed with what is in it.
class CScratchFolder {
public:
    CScratchFolder() {
        static std::atomic<int> counter{0};
        // The process id keeps test programs running side by side apart, and the atomic counter
        // does the same for folders made within one process.
        m_path = std::filesystem::temp_directory_path() /
                 ("qx-save-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~CScratchFolder() {
        std::error_code ignored;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::filesystem::remove_all(m_path, ignored);
    }
    // With a copy, the first of the two to be destroyed would delete the folder under the other.
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return (m_path / name).string(); }
    std::u16string Name(const std::string& name) const {
        const std::string path = Path(name);
        // Widens each byte to one UTF-16 unit without decoding, which is correct for ASCII paths
        // only.
        return std::u16string(path.begin(), path.end());
    }
    // The names of what the folder holds.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        // Lists one level in an unspecified order, so a test expecting several names has to sort
        // them or compare without order.
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path m_path;
};

inline Bytes ReadAll(const std::string& path) {
    // A file that cannot be opened yields an empty vector, the same as an empty file. Binary mode
    // keeps line-end bytes as they are.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const Bytes& bytes) {
    // Opening this way replaces the file's earlier content; the data is flushed and the file
    // closed when the stream goes out of scope.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A packed DIB in global memory, freed at the end.
class CTestDib {
public:
    // A movable block is reached through its handle, so it is locked just for the copy and is
    // unlocked again before anyone gets the handle.
    explicit CTestDib(const Bytes& dib) : m_hBlock(GlobalAlloc(GMEM_MOVEABLE, dib.size())) {
        void* data = GlobalLock(m_hBlock);
        std::memcpy(data, dib.data(), dib.size());
        GlobalUnlock(m_hBlock);
    }
    ~CTestDib() { GlobalFree(m_hBlock); }
    CTestDib(const CTestDib&) = delete;
    CTestDib& operator=(const CTestDib&) = delete;
    // Lends the handle: the destructor frees the block, so the receiver must not free it or use it
    // after this object is gone.
    HGLOBAL hGet() const { return m_hBlock; }

private:
    HGLOBAL m_hBlock;
};

// A packed DIB: 40-byte bottom-up header, the table (0x00RRGGBB), rows as given.
inline Bytes PackedDib(int32_t width, int32_t height, uint16_t bits,
                       const std::vector<uint32_t>& table, const Bytes& rows) {
    // The buffer starts zeroed, so fields not set below stay 0. A zero colour count stands for the
    // full table of the depth, so an 8-bit DIB needs 256 entries for its rows to begin where
    // readers look.
    Bytes dib(40 + 4 * table.size());
    // Copies the value in host order, which matches the DIB layout on little-endian machines.
    const auto put32 = [&dib](size_t at, uint32_t v) { std::memcpy(&dib[at], &v, 4); };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    dib[12] = 1;
    dib[14] = static_cast<uint8_t>(bits);
    put32(20, static_cast<uint32_t>(rows.size()));
    // Without a table the buffer ends at byte 40, so there is no element to take the address of.
    if (!table.empty()) std::memcpy(&dib[40], table.data(), 4 * table.size());
    // Rows are appended unchanged: the caller passes them bottom row first, each padded to a
    // multiple of 4 bytes.
    dib.insert(dib.end(), rows.begin(), rows.end());
    return dib;
}

// A decoded file as top-first pixels 0xAARRGGBB (A 255 without alpha).
struct STDecoded {
    // Check this first: the size and the pixels are filled in only after a successful decode.
    bool bLoaded = false;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    bool bAlpha = false;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(nWidth) + x]; }
};

// The image's rows as stored (straight alpha), palette entries looked up.
inline STDecoded Decode(const Bytes& file) {
    STDecoded out;
    PicturePtr picture(pNewLibraryPicture(nullptr));
    const STMemoryBytes bytes{file.data(), file.size()};
    // Every early return hands back an object whose bLoaded is still false, so callers see failure
    // without an exception.
    if (!picture || !picture->bLoadFromMemory(&bytes, 0, nullptr)) return out;
    IImageFacade* image = picture->pGetImageFacade();
    CImagePixelView view;
    if (image == nullptr || !image->bGetPixelBuffer(&view) || view.pBits == nullptr) return out;
    const int32_t bits = view.nBitsPerPixel;
    const RGBQUAD* palette = image->pGetPalette();
    // Indices mean nothing without a table, so such an image counts as not loaded.
    if (bits <= 8 && palette == nullptr) return out;
    out.bLoaded = true;
    out.nWidth = view.nWidth;
    out.nHeight = view.nHeight < 0 ? -view.nHeight : view.nHeight;
    out.bAlpha = image->bHasAlphaChannel();
    for (int32_t y = 0; y < out.nHeight; ++y) {
        // A negative height marks rows stored top first. Otherwise the order is flipped: with
        // height 2, y = 0 reads stored row 1.
        const int32_t stored = view.nHeight < 0 ? y : out.nHeight - 1 - y;
        const uint8_t* row = view.pBits + int64_t{stored} * view.nStride;
        for (int32_t x = 0; x < out.nWidth; ++x) {
            uint8_t b, g, r, a = 255;
            if (bits <= 8) {
                const int32_t bit = x * bits;
                // Packed pixels start at the high end of a byte. At 4 bits, x = 1 gives bit 4 and
                // a shift of 0, the low half; at 1 bit, x = 9 reads byte 1 with a shift of 6.
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                b = palette[index].rgbBlue;
                g = palette[index].rgbGreen;
                r = palette[index].rgbRed;
            } else {
                const uint8_t* p = row + x * (bits / 8);
                b = p[0];
                g = p[1];
                r = p[2];
                // The fourth byte counts only if the image reports an alpha channel; otherwise the
                // pixel stays opaque at 255.
                if (bits == 32 && out.bAlpha) a = p[3];
            }
            out.pixels.push_back(uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b);
        }
    }
    return out;
}

// A PNG read with libpng itself: straight alpha, as the file holds it.
inline STDecoded DecodePng(const Bytes& file) {
    STDecoded out;
    png_image image{};
    // libpng refuses the structure unless the version is set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return out;
    // Has to be read before the next line replaces the file's format with the requested one.
    out.bAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;
    // The size macro uses the format and the dimensions, so it comes after both are set. Asking
    // for BGRA gives 4 bytes per pixel even for files without alpha, which get 255.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use tightly packed rows, top first, which the loop below
    // relies on.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return out;
    out.bLoaded = true;
    out.nWidth = static_cast<int32_t>(image.width);
    out.nHeight = static_cast<int32_t>(image.height);
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        out.pixels.push_back(uint32_t{pixels[i + 3]} << 24 | uint32_t{pixels[i + 2]} << 16 |
                             uint32_t{pixels[i + 1]} << 8 | pixels[i]);
    return out;
}

inline STDecoded DecodeFile(const std::string& path) {
    // Goes through the image library's own decoder; use DecodePng on the bytes for a reading that
    // does not depend on it.
    return Decode(ReadAll(path));
}
