#include "library_test_support.h"

#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/dib_image.h"
#include "image/image_facade.h"

namespace fs = std::filesystem;

namespace {

uint32_t nScaleChannel(uint32_t value, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const uint32_t max = mask >> shift;
    return (((value & mask) >> shift) * 255 + max / 2) / max;
}

void PutLe(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

STPixels RenderFacade(IImageFacade* image) {
    STPixels out;
    auto* raster = image != nullptr ? dynamic_cast<CDibImage*>(image->pGetImage()) : nullptr;
    const CDibData* data = raster != nullptr ? raster->pGetDibData() : nullptr;
    if (data == nullptr || data->pGetHeader() == nullptr || data->pGetBits() == nullptr) {
        return out;
    }
    const BITMAPINFOHEADER& h = data->pGetHeader()->bmiHeader;
    const auto* block = reinterpret_cast<const uint8_t*>(data->pGetHeader());
    const int32_t width = h.biWidth;
    const int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const int64_t stride = nDibStride(width, h.biBitCount, 1);
    if (uint64_t(stride) * height > data->nGetBitsBytes()) return out;
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    const uint64_t tableStart = h.biSize + (h.biSize == 40 && bitfields ? 12 : 0);
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (h.biBitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (bitfields) std::memcpy(masks, block + 40, sizeof(masks));
    out.nWidth = width;
    out.nHeight = height;
    out.pixels.resize(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        const int64_t storedRow = h.biHeight < 0 ? y : height - 1 - y;
        const uint8_t* row = data->pGetBits() + storedRow * stride;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t colour = 0;
            if (h.biBitCount <= 8) {
                const int bits = h.biBitCount;
                const int perByte = 8 / bits;
                const uint32_t index =
                    (row[x / perByte] >> (8 - bits - (x % perByte) * bits)) & ((1u << bits) - 1);
                const uint64_t offset = tableStart + 4 * uint64_t(index);
                if (offset + 4 <= data->nGetHeaderBytes()) {
                    const uint8_t* entry = block + offset;
                    colour = (uint32_t{entry[2]} << 16) | (entry[1] << 8) | entry[0];
                }
            } else if (h.biBitCount == 24) {
                const uint8_t* p = row + x * 3;
                colour = (uint32_t{p[2]} << 16) | (p[1] << 8) | p[0];
            } else {
                uint32_t value = 0;
                std::memcpy(&value, row + x * (h.biBitCount / 8), h.biBitCount / 8);
                colour = (nScaleChannel(value, masks[0]) << 16) |
                         (nScaleChannel(value, masks[1]) << 8) | nScaleChannel(value, masks[2]);
            }
            out.pixels[size_t(y) * width + x] = colour;
        }
    }
    return out;
}

STPixels ReadPngFile(const fs::path& path) {
    STPixels out;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) return out;
    image.format = PNG_FORMAT_RGB;
    Bytes rgb(PNG_IMAGE_SIZE(image));
    png_color black = {0, 0, 0};
    if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return out;
    }
    out.nWidth = int32_t(image.width);
    out.nHeight = int32_t(image.height);
    out.pixels.resize(size_t(out.nWidth) * out.nHeight);
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = (uint32_t{rgb[i * 3]} << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    return out;
}

namespace {

// A PNG of 8-bit samples (`channels` per pixel: 3 RGB, 4 RGBA).
Bytes EncodePng(int32_t width, int32_t height, uint32_t format, const Bytes& samples) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = format;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr))
        return {};
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, samples.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

}  // namespace

Bytes EncodeRgbPng(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    Bytes rgb;
    for (uint32_t p : pixels)
        rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    return EncodePng(width, height, PNG_FORMAT_RGB, rgb);
}

Bytes EncodeRgbaPng(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    Bytes rgba;
    for (uint32_t p : pixels)
        rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
    return EncodePng(width, height, PNG_FORMAT_RGBA, rgba);
}

Bytes EncodeBmp24(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = stride * uint32_t(height);
    Bytes out = {'B', 'M'};
    PutLe(out, 54 + imageBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    for (uint32_t v : {40u, uint32_t(width), uint32_t(height)})
        PutLe(out, v, 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    for (uint32_t v : {0u, imageBytes, 2835u, 2835u, 0u, 0u})
        PutLe(out, v, 4);
    for (int32_t y = height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * width + x];
            out.insert(out.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
        }
        out.resize(out.size() + (stride - uint32_t(width) * 3));
    }
    return out;
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::u16string WidePath(const fs::path& path) {
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
}

CScratchFolder::CScratchFolder() {
    static std::atomic<int> counter{0};
    m_path = fs::temp_directory_path() /
             ("qx-library-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(m_path);
}

CScratchFolder::~CScratchFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

fs::path CScratchFolder::Write(const std::string& name, const Bytes& bytes) const {
    const fs::path path = m_path / name;
    WriteBytes(path, bytes);
    return path;
}
