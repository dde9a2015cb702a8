/*
 * Makes the JPEG and EXIF input of the codec tests and takes written files apart again. EncodeJpeg
 * feeds the PatternPixels picture through libjpeg into memory, and DecodeDirect runs a file back
 * through libjpeg as the reference. FindMarker and MarkerOrder walk the segments by their length
 * fields up to the first SOS, and SegmentPayload cuts one out. STExifLayout::Build works out all
 * offsets before it writes through CTiffBuilder, and ExifPayload turns the result into an APP1
 * payload for STJpegSpec::markers. Both libjpeg paths use the standard error handler, which ends
 * the process on a fatal error, so they need valid input.
 */
#include "jpeg_test_files.h"

#include <fstream>
#include <iterator>

// Depends on nothing but its arguments, so two files made from the same spec carry the same
// picture.
std::vector<uint8_t> PatternPixels(int width, int height, int components) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * components];
            // The cast keeps the low eight bits. For x = 10, y = 0 the texture term is 2 * 9 = 18:
            // component 0 gives 370 + 18 = 388, stored as 132, and component 1 gives (370 + 80 +
            // 18) * 2 = 936, stored as 168.
            for (int c = 0; c < components; ++c)
                p[c] =
                    static_cast<uint8_t>((x * 37 + y * 11 + c * 80 + ((x ^ y) & 3) * 9) * (c + 1));
        }
    }
    return pixels;
}

std::vector<uint8_t> EncodeJpeg(const STJpegSpec& spec) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // Set before the create call, which may already report errors through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the output itself and grows it as
    // needed; the caller has to free it.
    jpeg_mem_dest(&cinfo, &out, &size);
    const int components = spec.input == JCS_GRAYSCALE ? 1 : spec.input == JCS_CMYK ? 4 : 3;
    cinfo.image_width = static_cast<JDIMENSION>(spec.nWidth);
    cinfo.image_height = static_cast<JDIMENSION>(spec.nHeight);
    cinfo.input_components = components;
    cinfo.in_color_space = spec.input;
    // Needs in_color_space and resets the coding parameters, so it comes after the input fields
    // and before every setting below.
    jpeg_set_defaults(&cinfo);
    // Also resets the sampling factors of the components, so the chroma setting must follow it.
    jpeg_set_colorspace(&cinfo, spec.coded);
    if (spec.coded == JCS_YCbCr) {
        // Only component 0, the luma, is changed; the chroma components stay at 1 x 1. A factor of
        // 2 therefore halves the chroma both ways, and 1 keeps it at full size.
        cinfo.comp_info[0].h_samp_factor = spec.nChromaSampling;
        cinfo.comp_info[0].v_samp_factor = spec.nChromaSampling;
    }
    jpeg_set_quality(&cinfo, spec.nQuality, TRUE);
    cinfo.restart_in_rows = spec.nRestartRows;
    if (spec.bProgressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Extra markers are allowed only between the start call and the first scanline. The start call
    // has written SOI and the JFIF APP0, so these land behind them and before the tables.
    for (const auto& marker : spec.markers) {
        jpeg_write_marker(&cinfo, marker.first, marker.second.data(),
                          static_cast<unsigned int>(marker.second.size()));
    }
    const std::vector<uint8_t> pixels = PatternPixels(spec.nWidth, spec.nHeight, components);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The row type is not const, but the compressor only reads the samples.
        JSAMPROW row = const_cast<JSAMPROW>(
            &pixels[static_cast<size_t>(cinfo.next_scanline) * spec.nWidth * components]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The pointer and size are final only after the finish call. Destroying the compressor does
    // not release this buffer, hence the copy and the free.
    std::vector<uint8_t> file(out, out + size);
    free(out);
    return file;
}

STDirectDecode DecodeDirect(const std::vector<uint8_t>& file) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Has to sit between reading the header, which picks a default output space, and starting the
    // decoder. Grey and four-component files keep that default.
    if (cinfo.num_components == 3) cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    STDirectDecode decoded;
    decoded.nWidth = static_cast<int>(cinfo.output_width);
    decoded.nHeight = static_cast<int>(cinfo.output_height);
    decoded.nComponents = cinfo.output_components;
    // Rows have no padding: 21 pixels of 3 components take 63 bytes, unlike the 64 of a DIB row.
    const size_t row = static_cast<size_t>(decoded.nWidth) * decoded.nComponents;
    decoded.pixels.resize(row * decoded.nHeight);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW target = &decoded.pixels[cinfo.output_scanline * row];
        jpeg_read_scanlines(&cinfo, &target, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return decoded;
}

// Steps from segment to segment instead of searching for bytes, so a payload that happens to
// contain FF and the code is not taken for a marker.
size_t FindMarker(const std::vector<uint8_t>& file, uint8_t code, int index) {
    // Skips SOI, which has no length field.
    size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const uint8_t marker = file[at + 1];
        // The index is counted down on matching markers only. With index 1 the first match lowers
        // it to 0 and the second one returns.
        if (marker == code && index-- == 0) return at;
        // Tested after the match, so SOS itself can be found. Behind it comes entropy-coded data,
        // which has no lengths to step by.
        if (marker == 0xDA) break;
        // The big-endian length counts its own two bytes but not the marker. A JFIF APP0 at 2 with
        // length 16 leads to 2 + 2 + 16 = 20.
        at += 2 + (static_cast<size_t>(file[at + 2]) << 8 | file[at + 3]);
    }
    return std::string::npos;
}

std::vector<int> MarkerOrder(const std::vector<uint8_t>& file) {
    std::vector<int> order;
    size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        // Stored before the SOS test, so the list ends with 0xDA when the walk reaches the scan.
        order.push_back(file[at + 1]);
        if (file[at + 1] == 0xDA) break;
        at += 2 + (static_cast<size_t>(file[at + 2]) << 8 | file[at + 3]);
    }
    return order;
}

std::vector<uint8_t> SegmentPayload(const std::vector<uint8_t>& file, uint8_t code, int index) {
    const size_t at = FindMarker(file, code, index);
    if (at == std::string::npos) return {};
    const size_t length = static_cast<size_t>(file[at + 2]) << 8 | file[at + 3];
    // Starts behind marker and length and holds length - 2 bytes: 14 for a length of 16.
    return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                file.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

void CTiffBuilder::PutAt(size_t at, uint32_t v, int n) {
    // Writing at the current size appends, which is how Put16 and Put32 work; writing inside
    // overwrites and keeps the size.
    if (m_bytes.size() < at + n) m_bytes.resize(at + n);
    for (int i = 0; i < n; ++i) {
        // For v = 0x0102 and n = 2 big-endian shifts by 8 then 0 and stores 01 02, while
        // little-endian shifts by 0 then 8 and stores 02 01.
        const int shift = m_bBig ? 8 * (n - 1 - i) : 8 * i;
        m_bytes[at + i] = static_cast<uint8_t>(v >> shift);
    }
}

std::vector<uint8_t> ExifPayload(const std::vector<uint8_t>& tiff) {
    // Offsets inside the TIFF count from behind these six bytes, so readers of the payload skip
    // them first.
    std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return payload;
}

std::vector<uint8_t> STExifLayout::U16(std::initializer_list<uint32_t> values) const {
    std::vector<uint8_t> out;
    // Only the low 16 bits of each value are kept.
    for (uint32_t v : values) {
        if (bBigEndian) {
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
        } else {
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
    return out;
}

std::vector<uint8_t> STExifLayout::U32(std::initializer_list<uint32_t> values) const {
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (bBigEndian ? 24 - 8 * i : 8 * i)));
    return out;
}

std::vector<uint8_t> STExifLayout::Build(std::vector<uint32_t>* ifdOffsets,
                                         std::vector<uint32_t>* blobOffsets) const {
    // Positions first.
    std::vector<uint32_t> ifdAt;
    // The first IFD follows the 8-byte header, whose offset field CTiffBuilder has already set to
    // 8.
    uint32_t at = 8;
    for (const STExifIfdSpec& ifd : ifds) {
        ifdAt.push_back(at);
        // Entry count, 12 bytes an entry, then the next-IFD offset. Two entries with one 6-byte
        // value move the position from 8 to 38 and then to 44.
        at += 2 + 12 * static_cast<uint32_t>(ifd.entries.size()) + 4;
        for (const STExifEntrySpec& e : ifd.entries)
            if (e.value.size() > 4) at += static_cast<uint32_t>(e.value.size());
    }
    std::vector<uint32_t> blobAt;
    for (const auto& blob : blobs) {
        blobAt.push_back(at);
        at += static_cast<uint32_t>(blob.size());
    }
    CTiffBuilder tiff(bBigEndian);
    for (size_t i = 0; i < ifds.size(); ++i) {
        const STExifIfdSpec& ifd = ifds[i];
        tiff.Put16(static_cast<uint32_t>(ifd.entries.size()));
        // Where this IFD's first long value will land. It must agree with the sizes added up in
        // the first pass, or every later offset is off.
        uint32_t value = ifdAt[i] + 2 + 12 * static_cast<uint32_t>(ifd.entries.size()) + 4;
        std::vector<uint8_t> outOfLine;
        for (const STExifEntrySpec& e : ifd.entries) {
            tiff.Put16(e.nTag);
            tiff.Put16(e.nType);
            tiff.Put32(e.nCount);
            // An IFD reference wins over a blob, and a blob over the value bytes. Such entries
            // must keep value at four bytes or fewer, because the first pass counts longer ones
            // and these branches write none.
            if (e.nIfd >= 0) {
                tiff.Put32(ifdAt[static_cast<size_t>(e.nIfd)]);
            } else if (e.nBlob >= 0) {
                tiff.Put32(blobAt[static_cast<size_t>(e.nBlob)]);
            } else if (e.value.size() <= 4) {
                // Short values sit in the entry itself, at the front of the field and padded with
                // zeros in either byte order.
                std::vector<uint8_t> field = e.value;
                field.resize(4, 0);
                tiff.rBytes().insert(tiff.rBytes().end(), field.begin(), field.end());
            } else {
                tiff.Put32(value);
                value += static_cast<uint32_t>(e.value.size());
                outOfLine.insert(outOfLine.end(), e.value.begin(), e.value.end());
            }
        }
        // An offset of 0 ends the chain.
        tiff.Put32(ifd.nNext >= 0 ? ifdAt[static_cast<size_t>(ifd.nNext)] : 0);
        tiff.rBytes().insert(tiff.rBytes().end(), outOfLine.begin(), outOfLine.end());
    }
    for (const auto& blob : blobs)
        tiff.rBytes().insert(tiff.rBytes().end(), blob.begin(), blob.end());
    // Both lists are relative to the start of the TIFF, not of the APP1 payload.
    if (ifdOffsets != nullptr) *ifdOffsets = ifdAt;
    if (blobOffsets != nullptr) *blobOffsets = blobAt;
    return tiff.rBytes();
}

std::vector<uint8_t> Ascii(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // The NUL belongs to the count: "Maker" makes 6 bytes, which is over four and so goes out of
    // line.
    bytes.push_back(0);
    return bytes;
}
