// Helpers of the image-library tests: files in a scratch folder, PNG files made with libpng,
// reference renderings read with libpng, and decoded images rendered as 0x00RRGGBB pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/types.h"
#include "support/dib_render.h"
#include "support/fake_data_container.h"

class IImageFacade;

using Bytes = std::vector<uint8_t>;

// 0x00RRGGBB, top row first; empty when unreadable.
using STPixels = STRendered;

// The pixels of a raster image of the library, whatever its depth and row order.
STPixels RenderFacade(IImageFacade* image);
// A PNG reference file composed over black; empty pixels when it cannot be read.
STPixels ReadPngFile(const std::filesystem::path& path);
// A PNG file of 8-bit RGB pixels given as 0x00RRGGBB, top row first.
Bytes EncodeRgbPng(int32_t width, int32_t height, const std::vector<uint32_t>& pixels);
// A PNG file of 8-bit RGBA pixels given as 0xAARRGGBB, top row first.
Bytes EncodeRgbaPng(int32_t width, int32_t height, const std::vector<uint32_t>& pixels);
// A 24-bit bottom-up BMP file of the pixels (0x00RRGGBB, top row first).
Bytes EncodeBmp24(int32_t width, int32_t height, const std::vector<uint32_t>& pixels);

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
// The path as the module's UTF-16 text.
std::u16string WidePath(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with its content at the end.
class CScratchFolder {
public:
    CScratchFolder();
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path Write(const std::string& name, const Bytes& bytes) const;

private:
    std::filesystem::path m_path;
};
