// One font file (one face of it), loaded once and shared: its bytes and the face-wide values
// in design units that metrics are computed from. Immutable after loading.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qx::fonts {

struct FaceDesignMetrics {
    int unitsPerEm = 2048;
    int winAscent = 0;   // OS/2 usWinAscent (or hhea ascender when the OS/2 table is missing)
    int winDescent = 0;  // positive
    int hheaAscender = 0;
    int hheaDescender = 0;  // negative
    int hheaLineGap = 0;
    int typoAscender = 0;
    int typoDescender = 0;
    int typoLineGap = 0;
    int xAvgCharWidth = 0;
    int xHeight = 0;
    int capHeight = 0;
    int bboxXMin = 0, bboxYMin = 0, bboxXMax = 0, bboxYMax = 0;
    int weightClass = 400;
    int underlinePosition = 0;  // post table: top of the underline, negative below the baseline
    int underlineThickness = 0;
    int strikeoutPosition = 0;
    int strikeoutSize = 0;
    unsigned firstChar = 0x20;
    unsigned lastChar = 0xFFFC;
    unsigned defaultChar = 0;
    unsigned breakChar = 0x20;
    unsigned fsSelection = 0;
    bool fixedPitch = false;
    bool italic = false;
    bool hasKerning = false;  // a kern table or glyph positioning (GPOS)
    std::array<uint8_t, 10> panose{};
};

class CFontFile {
public:
    // The shared file for a path and face index, or null when it cannot be read as a font.
    static std::shared_ptr<const CFontFile> pGet(const std::string& path, int index);

    const std::string& Path() const { return path_; }
    int Index() const { return index_; }
    const unsigned char* Data() const { return mapping_.data; }
    size_t Size() const { return mapping_.size; }
    const FaceDesignMetrics& Design() const { return design_; }
    const std::string& FamilyName() const { return family_; }

    CFontFile() = default;
    ~CFontFile();
    CFontFile(const CFontFile&) = delete;
    CFontFile& operator=(const CFontFile&) = delete;

private:
    // The file mapped read-only: font collections are large and mostly never touched.
    struct Mapping {
        const unsigned char* data = nullptr;
        size_t size = 0;
    };
    std::string path_;
    int index_ = 0;
    Mapping mapping_;
    FaceDesignMetrics design_;
    std::string family_;
};

}  // namespace qx::fonts
