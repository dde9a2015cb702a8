/*
 * Maps a font file read-only, opens it briefly with FreeType to copy out its family name and
 * design-unit metrics, and keeps the result in a process-wide table keyed by path and face index.
 * The temporary FreeType face is closed again. What lasts is the mapping, over which each sized
 * font opens a face of its own while holding a reference to the file. Table lookups and loads run
 * under one lock, and FreeType's own lock is taken inside it.
 */
#include "platform/fonts/font_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/fonts/freetype_library.h"

namespace qx::fonts {
namespace {

// Fills the design values from the tables the face has, then patches the gaps. The patches run
// last because they copy hhea values and build on each other. False means no metrics can be
// derived, and pGet then gives up on the file.
bool bReadDesign(FT_Face face, FaceDesignMetrics* design) {
    if (!FT_IS_SCALABLE(face)) return false;
    design->unitsPerEm = face->units_per_EM;
    design->bboxXMin = int(face->bbox.xMin);
    design->bboxYMin = int(face->bbox.yMin);
    design->bboxXMax = int(face->bbox.xMax);
    design->bboxYMax = int(face->bbox.yMax);
    design->fixedPitch = FT_IS_FIXED_WIDTH(face);
    design->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    design->underlinePosition = face->underline_position;
    design->underlineThickness = face->underline_thickness;
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea != nullptr) {
        design->hheaAscender = hhea->Ascender;
        design->hheaDescender = hhea->Descender;
        design->hheaLineGap = hhea->Line_Gap;
    } else {
        design->hheaAscender = face->ascender;
        design->hheaDescender = face->descender;
        // FreeType's height spans ascent, descent and gap, and the descender is negative, so
        // adding it removes the descent. Height 2400, ascender 1900 and descender -400 leave a gap
        // of 100.
        design->hheaLineGap = face->height - face->ascender + face->descender;
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks an absent OS/2 table with version 0xFFFF, so a non-null pointer alone is not
    // enough.
    if (os2 != nullptr && os2->version != 0xFFFF) {
        design->winAscent = os2->usWinAscent;
        design->winDescent = os2->usWinDescent;
        design->typoAscender = os2->sTypoAscender;
        design->typoDescender = os2->sTypoDescender;
        design->typoLineGap = os2->sTypoLineGap;
        design->xAvgCharWidth = os2->xAvgCharWidth;
        design->weightClass = os2->usWeightClass;
        design->strikeoutPosition = os2->yStrikeoutPosition;
        design->strikeoutSize = os2->yStrikeoutSize;
        design->firstChar = os2->usFirstCharIndex;
        design->lastChar = os2->usLastCharIndex;
        design->fsSelection = os2->fsSelection;
        // Tables older than version 2 lack these four fields, so the struct's defaults stay in
        // place.
        if (os2->version >= 2) {
            design->xHeight = os2->sxHeight;
            design->capHeight = os2->sCapHeight;
            design->defaultChar = os2->usDefaultChar;
            design->breakChar = os2->usBreakChar;
        }
        for (size_t i = 0; i < design->panose.size(); ++i)
            design->panose[i] = os2->panose[i];
    }
    FT_ULong length = 0;
    // With a null buffer and a length of 0 the call only reports the table's size, so success
    // means the table exists and nothing is copied.
    design->hasKerning =
        FT_Load_Sfnt_Table(face, FT_MAKE_TAG('k', 'e', 'r', 'n'), 0, nullptr, &length) == 0 ||
        FT_Load_Sfnt_Table(face, FT_MAKE_TAG('G', 'P', 'O', 'S'), 0, nullptr, &length) == 0;
    // Catches both a missing OS/2 table and one with zero extents. The sign flips because
    // winDescent is positive: an hhea descender of -400 becomes 400.
    if (design->winAscent + design->winDescent == 0) {
        design->winAscent = design->hheaAscender;
        design->winDescent = -design->hheaDescender;
    }
    if (design->typoAscender == 0 && design->typoDescender == 0) {
        design->typoAscender = design->hheaAscender;
        design->typoDescender = design->hheaDescender;
        design->typoLineGap = design->hheaLineGap;
    }
    if (design->xAvgCharWidth <= 0) design->xAvgCharWidth = face->max_advance_width / 2;
    if (design->strikeoutSize <= 0) design->strikeoutSize = design->underlineThickness;
    // Relies on winAscent being patched already: an ascent of 1800 puts the strike-out at 600.
    if (design->strikeoutPosition <= 0) design->strikeoutPosition = design->winAscent / 3;
    return design->unitsPerEm > 0 && design->winAscent + design->winDescent > 0;
}

}  // namespace

CFontFile::~CFontFile() {
    if (mapping_.data != nullptr) munmap(const_cast<unsigned char*>(mapping_.data), mapping_.size);
}

std::shared_ptr<const CFontFile> CFontFile::pGet(const std::string& path, int index) {
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, std::shared_ptr<const CFontFile>> files;
    // Held through the whole load, so two threads asking for the same face cannot both map it.
    // Failures are not recorded, and a later call tries the file again.
    std::lock_guard<std::mutex> guard(lock);
    auto key = std::make_pair(path, index);
    auto found = files.find(key);
    if (found != files.end()) return found->second;

    auto file = std::make_shared<CFontFile>();
    file->path_ = path;
    file->index_ = index;
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat info {};
    if (fstat(descriptor, &info) == 0 && info.st_size > 0) {
        void* data = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (data != MAP_FAILED) {
            file->mapping_.data = static_cast<const unsigned char*>(data);
            file->mapping_.size = size_t(info.st_size);
        }
    }
    // The mapping stays valid after its descriptor is closed. On the early returns below, the
    // destructor of the unshared file object unmaps it.
    close(descriptor);
    if (file->mapping_.data == nullptr) return nullptr;

    std::lock_guard<std::mutex> ftGuard(FreeTypeLock());
    FT_Face face = nullptr;
    if (FreeTypeLibrary() == nullptr ||
        FT_New_Memory_Face(FreeTypeLibrary(), file->Data(), FT_Long(file->Size()), index, &face) !=
            0)
        return nullptr;
    bool ok = bReadDesign(face, &file->design_);
    if (face->family_name != nullptr) file->family_ = face->family_name;
    FT_Done_Face(face);
    if (!ok) return nullptr;
    files.emplace(key, file);
    return file;
}

}  // namespace qx::fonts
