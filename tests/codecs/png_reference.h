// PNG files on the test side, through libpng directly: reference renderings of the BMP corpus,
// PNG files made for the decoder tests, PNGs read back for the writer tests; and the memory
// streams and global blocks the writer tests hand to the writers.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "platform/win32/global_memory.h"
#include "support/dib_render.h"

// Reference renderings: 0x00RRGGBB pixels. False when the file is missing or not a PNG.
bool bReadPngReference(const std::string& path, STRendered& out);

// ---- PNG files made for the decoder tests.
struct STPngFileLayout {
    uint32_t nWidth = 1;
    uint32_t nHeight = 1;
    int nBitDepth = 8;
    int nColourType = PNG_COLOR_TYPE_RGB;
    bool bInterlaced = false;
    // Rows top-down as the file stores them: packed samples, 16-bit ones big-endian.
    std::vector<uint8_t> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> trnsAlpha;  // palette transparency
    bool bTrnsColour = false;        // grey or RGB key
    png_color_16 trnsColour{};
    bool bBackground = false;
    png_color_16 background{};
    double fGamma = 0;  // 0: no gAMA chunk
};
// Empty when libpng refuses the layout.
std::vector<uint8_t> EncodePng(const STPngFileLayout& layout);

// A chunk with its length and CRC, for hand-made files.
std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data);
// The signature and an IHDR chunk.
std::vector<uint8_t> PngHead(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType);

// ---- PNGs read back for the writer tests.
struct STReadBackPng {
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    int nColourType = -1;
    std::vector<uint8_t> rgba;  // top row first, 8-bit R, G, B, A; tRNS keys give alpha 0
};
bool bReadBackPng(const std::vector<uint8_t>& file, STReadBackPng* out);
// The data of the first chunk of that type; false when there is none.
bool bFindPngChunk(const std::vector<uint8_t>& file, const char* type, std::vector<uint8_t>* data);

// ---- What the writer tests hand to the writers.
// A memory stream held as the writers hold theirs: grown by the writes, or, with a capacity,
// a fixed buffer whose writes fail beyond it.
class CMemorySink {
public:
    CMemorySink();
    explicit CMemorySink(size_t fixedCapacity);
    CMemorySink(const CMemorySink&) = delete;
    CMemorySink& operator=(const CMemorySink&) = delete;

    CStreamHolder* pGet() { return &m_holder; }
    std::vector<uint8_t> Bytes() const;

private:
    CXMemoryStream* m_pStream = nullptr;  // held by the holder
    std::vector<uint8_t> m_fixed;
    CStreamHolder m_holder;
};

// Bytes copied into a movable global block, freed at the end of the scope.
class CGlobalDib {
public:
    explicit CGlobalDib(const std::vector<uint8_t>& bytes);
    ~CGlobalDib();
    CGlobalDib(const CGlobalDib&) = delete;
    CGlobalDib& operator=(const CGlobalDib&) = delete;

    HGLOBAL hGet() const { return m_hBlock; }
    std::vector<uint8_t> Bytes() const;

private:
    HGLOBAL m_hBlock = nullptr;
};
