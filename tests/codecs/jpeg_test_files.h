// JPEG files made for the tests with libjpeg itself (the coder the module links, so its decode
// is the reference byte for byte), and the EXIF APP1 payloads built by hand.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "codecs/jpeg/jpeg_library.h"

struct STJpegSpec {
    int nWidth = 21;
    int nHeight = 13;
    J_COLOR_SPACE input = JCS_RGB;    // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK samples
    J_COLOR_SPACE coded = JCS_YCbCr;  // the file's colour space
    int nChromaSampling = 2;          // 2: 4:2:0, 1: 4:4:4
    bool bProgressive = false;
    int nRestartRows = 0;
    int nQuality = 90;
    // Markers written after the headers: {code, payload}.
    std::vector<std::pair<int, std::vector<uint8_t>>> markers;
};

// A colourful picture of the given size with some texture, `components` bytes a pixel.
std::vector<uint8_t> PatternPixels(int width, int height, int components);
std::vector<uint8_t> EncodeJpeg(const STJpegSpec& spec);

// The file decoded by libjpeg directly: grey, or B, G, R rows, top row first, packed.
struct STDirectDecode {
    int nWidth = 0;
    int nHeight = 0;
    int nComponents = 0;
    std::vector<uint8_t> pixels;
};
STDirectDecode DecodeDirect(const std::vector<uint8_t>& file);

// The offset of the n-th (0-based) marker with the code, or npos.
size_t FindMarker(const std::vector<uint8_t>& file, uint8_t code, int index = 0);
// Marker codes of the file's segments up to the first SOS, in order.
std::vector<int> MarkerOrder(const std::vector<uint8_t>& file);
// The payload of the first segment with the code (after the length), or empty.
std::vector<uint8_t> SegmentPayload(const std::vector<uint8_t>& file, uint8_t code, int index = 0);

std::vector<uint8_t> ReadFile(const std::string& path);

// A TIFF structure builder: "II" or "MM", IFDs of entries and out-of-line values.
class CTiffBuilder {
public:
    explicit CTiffBuilder(bool bigEndian) : m_bBig(bigEndian) {
        m_bytes = {static_cast<uint8_t>(bigEndian ? 'M' : 'I'),
                   static_cast<uint8_t>(bigEndian ? 'M' : 'I')};
        Put16(42);
        Put32(8);
    }
    std::vector<uint8_t>& rBytes() { return m_bytes; }
    void Put16(uint32_t v) { PutAt(m_bytes.size(), v, 2); }
    void Put32(uint32_t v) { PutAt(m_bytes.size(), v, 4); }
    void PutAt(size_t at, uint32_t v, int n);
    uint32_t nSize() const { return static_cast<uint32_t>(m_bytes.size()); }

private:
    bool m_bBig;
    std::vector<uint8_t> m_bytes;
};

// "Exif", 0, 0 and the TIFF bytes.
std::vector<uint8_t> ExifPayload(const std::vector<uint8_t>& tiff);

// A TIFF structure laid out from IFD descriptions: IFDs in order, each followed by its
// out-of-line values, then the blobs (thumbnails). Entries may point at another IFD or a blob.
struct STExifEntrySpec {
    uint16_t nTag;
    uint16_t nType;
    uint32_t nCount;
    std::vector<uint8_t> value;  // element bytes, already in the structure's byte order
    int nIfd = -1;               // the value is the offset of this IFD
    int nBlob = -1;              // the value is the offset of this blob
};
struct STExifIfdSpec {
    std::vector<STExifEntrySpec> entries;
    int nNext = -1;
};
struct STExifLayout {
    bool bBigEndian = false;
    std::vector<STExifIfdSpec> ifds;
    std::vector<std::vector<uint8_t>> blobs;
    // Bytes of numbers in the layout's order.
    std::vector<uint8_t> U16(std::initializer_list<uint32_t> values) const;
    std::vector<uint8_t> U32(std::initializer_list<uint32_t> values) const;
    std::vector<uint8_t> Build(std::vector<uint32_t>* ifdOffsets = nullptr,
                               std::vector<uint32_t>* blobOffsets = nullptr) const;
};
std::vector<uint8_t> Ascii(const std::string& text);  // with its NUL
