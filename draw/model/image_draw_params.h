// CImageDrawParams: the options record of a picture's save and render operations. A
// size-versioned record (sized_record.h): a copy takes from a shorter record only the fields
// it holds. It owns its colour table.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"

class CFrameList;

class CImageDrawParams {
public:
    static constexpr int32_t kNoIconFrame = -1;
    static constexpr int32_t kDefaultKind = 2;

    // Field order is the interface between modules; pointers are pointer-sized.
    int32_t nSize;                             // sizeof(CImageDrawParams) for the module's own
    int32_t nIconFrame = kNoIconFrame;         // frame number of an icon frame
    ColourValue transparentColour = 0xFF00FF;  //
    int32_t nTransparentColourSet = 0;         // the colour above applies
    int32_t nReserved[3] = {0, 0, 0};
    int32_t nKind = kDefaultKind;  // 5 and 6: save every frame of the frame list
    ColourValue keyColour = 0;     // kColourNotGiven = none
    uint8_t nOpacity = 255;
    uint8_t nFlag = 0;
    CFrameList* pFrameList = nullptr;  // not owned
    uint32_t* pColourTable = nullptr;  // owned; through SetColourTable
    int32_t nColourCount = 0;

    CImageDrawParams();
    CImageDrawParams(const CImageDrawParams& other);
    CImageDrawParams& operator=(const CImageDrawParams&) = delete;  // Assign
    ~CImageDrawParams();

    void Assign(const CImageDrawParams& other);
    // Replaces the table by a copy of `count` entries; no entries (or a count of 0 or
    // less) leave it empty with count 0. False when the copy cannot be allocated (empty).
    bool SetColourTable(const uint32_t* entries, int32_t count);

private:
    void CopyFrom(const CImageDrawParams& other, bool keyColourByOwnSize);
};
