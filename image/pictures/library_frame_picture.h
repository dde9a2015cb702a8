// CLibraryFramePicture: the frame picture of icon files: one frame per icon image, read and
// written through the image library's codec-backed pictures (all frames in one file for ICO,
// the first frame only for TIFF).
#pragma once

#include "image/pictures/frame_picture.h"

class CLibraryFramePicture : public CFramePicture {
public:
    // With a count of 0: the creator adds the reference it keeps.
    explicit CLibraryFramePicture(CImageLibrary* owner) : CFramePicture(owner) {}

    // Icon files only (cursors and other files are refused, the stream put back): true when
    // the file loaded, whatever its images gave.
    bool bLoadFrames(CStreamHolder* stream, int32_t kind, CXError* error) override;
    CPicture* pGetFramePictureForSave(CPictureFrame* frame) override;

protected:
    ~CLibraryFramePicture() override = default;
};
