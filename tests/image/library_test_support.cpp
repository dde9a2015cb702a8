/*
 * Builds the input files of image tests and turns images back into pixel numbers that can be
 * compared, top row first. The two PNG encoders only reorder the channels and share one libpng
 * routine, while the BMP is written byte by byte. A PNG that cannot be encoded or read, or an
 * image that cannot be rendered, gives an empty result, which the test has to check for.
 */
#include "library_test_support.h"

#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "image/dib_data.h"
#include "image/dib_image.h"
#include "image/image_facade.h"

namespace fs = std::filesystem;

namespace {

// Low byte first: 54 in four bytes becomes 54, 0, 0, 0. `bytes` must not exceed 4, as a 32-bit
// value cannot be shifted further.
void PutLe(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

STPixels RenderFacade(IImageFacade* image) {
    auto* raster = image != nullptr ? dynamic_cast<CDibImage*>(image->pGetImage()) : nullptr;
    const CDibData* data = raster != nullptr ? raster->pGetDibData() : nullptr;
    return data != nullptr ? RenderDib(*data) : STPixels{};
}

STPixels ReadPngFile(const fs::path& path) {
    STPixels out;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) return out;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. As RGB has no alpha, libpng blends transparent pixels
    // onto the background passed below.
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
    // Without a buffer this call only finds the size; the second one writes and stores the real
    // length, to which the buffer is then cut.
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
    // Rows are padded to a multiple of four bytes: for width 2, (6 + 3) & ~3 = 8, two bytes more
    // than the pixels.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = stride * uint32_t(height);
    Bytes out = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    PutLe(out, 54 + imageBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    for (uint32_t v : {40u, uint32_t(width), uint32_t(height)})
        PutLe(out, v, 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    for (uint32_t v : {0u, imageBytes, 2835u, 2835u, 0u, 0u})
        PutLe(out, v, 4);
    // The positive height in the header means bottom-up rows, so the last row goes first.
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

// Widens byte by byte, which gives the right text only for plain ASCII paths.
std::u16string WidePath(const fs::path& path) {
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
}

CScratchFolder::CScratchFolder() {
    // The process id keeps parallel test runs apart, the counter the folders of one process.
    static std::atomic<int> counter{0};
    m_path = fs::temp_directory_path() /
             ("qx-library-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(m_path);
}

CScratchFolder::~CScratchFolder() {
    // Given an error code, remove_all does not throw on a file it cannot delete; an exception
    // leaving a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

fs::path CScratchFolder::Write(const std::string& name, const Bytes& bytes) const {
    const fs::path path = m_path / name;
    WriteBytes(path, bytes);
    return path;
}
