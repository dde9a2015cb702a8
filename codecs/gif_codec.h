// CCodecGif: the codec class of GIF files (type 3). All frames are decoded into one DIB, a
// vertical strip of screens (the first frame at the top) composed as viewers compose them.
#pragma once

#include <vector>

#include "image/dib_image.h"

class CXString;

// What the animation of a strip needs to know of each frame.
struct STGifFrameRecord {
    int32_t nTransparencyMode = 1;  // 1 none, 4 the key colour
    uint32_t nKeyColour = 0;        // 0x00BBGGRR
    int32_t nDurationMs = 100;
};

// The first pass over a GIF's blocks: the frame count, whether any local table differs from
// the global one, and whether a "NETSCAPE2.0" application block asks for looping.
struct STGifScan {
    int32_t nFrames = 0;
    bool bTablesDiffer = false;
    bool bLoop = false;
};
STGifScan GifScanFrames(const uint8_t* data, size_t size);

class CCodecGif final : public CDibImage {
public:
    explicit CCodecGif(CImageLibrary* owner) : CDibImage(owner) {}

    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;
    int32_t nGetFormatNameId() override { return 1087; }
    int32_t nGetTypeId() override { return 3; }

    // The signature test: reads the first bytes and leaves the stream at its start.
    static bool bMatchStream(CStreamHolder* stream);
    // One screen's size and the depth a load gives, with the information text; the stream is
    // sought back to its start.
    static bool bGetInfo(CStreamHolder* stream, int32_t kind, CXError* error, SIZE* size,
                         int32_t* bits, CXString* text);

    // The animation values of a strip of more than one frame (none for a single frame).
    const std::vector<STGifFrameRecord>& rGetFrameRecords() const { return m_frames; }
    bool bGetLoop() const { return m_bLoop; }

    bool bDecode(const uint8_t* data, size_t size);

private:
    std::vector<STGifFrameRecord> m_frames;
    bool m_bLoop = false;
};
