// CCodecIco and CCodecCur: the codec classes of icon files (type 9) and cursor files (types 12
// and 13, reported as icons). Every image of the file is an entry and a page: a DIB with its
// AND mask, or an embedded PNG decoded by a PNG codec object. Entries wider than 1000 pixels,
// and DIB entries whose sizes do not fit their bytes, are never shown.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/dib_image.h"

class CCodecPng;

class CCodecIco : public CDibImage {
public:
    explicit CCodecIco(CImageLibrary* owner);
    ~CCodecIco() override;

    // The directory and every entry's bytes; true once the directory was read, also when no
    // entry can be shown. No error object is written.
    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;
    int32_t nGetFormatNameId() override { return 1085; }
    int32_t nGetTypeId() override { return 9; }
    int32_t nGetPageCount() override { return static_cast<int32_t>(m_entries.size()); }
    int32_t nGetCurrentPage() override { return m_nCurrentEntry; }
    // Shows the first showable entry at or after `index`.
    bool bSelectPage(int32_t index) override;
    // The icon of the first entry that is not PNG, made once; null when there is none.
    HICON hGetIcon() override;
    // A clone shares the shown block; it has no pages.
    CImage* pClone() override;

    // Three 16-bit words: 0, the directory type, the entry count (the answer); -1 otherwise.
    int32_t nReadImageCount(CStreamHolder* stream);

    // Words 0 and 1 and a third word (the entry count); false for packed DIBs.
    static bool bMatchStream(CStreamHolder* stream, int32_t kind);

    struct STEntry;

protected:
    virtual uint16_t nDirectoryType() const { return 1; }
    // The directory's type word the test asks for: 1 icons, 2 cursors.
    static bool bMatchDirectory(CStreamHolder* stream, int32_t kind, uint16_t type);

private:
    bool bShowFrom(size_t start, size_t* shown);
    bool bShowEntry(STEntry& entry);

    int32_t m_nCurrentEntry = 0;
    std::vector<std::unique_ptr<STEntry>> m_entries;
};

class CCodecCur final : public CCodecIco {
public:
    explicit CCodecCur(CImageLibrary* owner) : CCodecIco(owner) {}

    int32_t nGetFormatNameId() override { return 1091; }

    // Words 0 and 2 and a third word; false for packed DIBs.
    static bool bMatchStream(CStreamHolder* stream, int32_t kind);

protected:
    uint16_t nDirectoryType() const override { return 2; }
};
