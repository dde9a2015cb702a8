// CGdiplusFramePicture: the frame picture of multi-page files read by GDI+: one frame per page,
// each a bitmap picture of its own. Saves go through the frames' own pictures, so a TIFF save
// writes every page into one file.
#pragma once

#include "image/pictures/frame_picture.h"

class CGdiplusFramePicture : public CFramePicture {
public:
    // With a count of 0: the creator adds the reference it keeps.
    explicit CGdiplusFramePicture(CImageLibrary* owner) : CFramePicture(owner) {}

    // Appends a frame for every page GDI+ selects; false when GDI+ does not read the stream.
    bool bLoadFrames(CStreamHolder* stream, int32_t kind, CXError* error) override;
    CPicture* pGetFramePictureForSave(CPictureFrame* frame) override;

protected:
    ~CGdiplusFramePicture() override = default;
};
