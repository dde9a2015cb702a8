// libtiff over the module's streams: the client procedures work on a CStreamHolder held by a
// small record, so a handle kept after a load can be cut off from the caller's stream.
#pragma once

#include <tiffio.h>

#include <memory>

class CStreamHolder;

struct STTiffClient {
    CStreamHolder* pStream = nullptr;  // null: reads, writes and seeks fail
};

struct STTiffCloser {
    void operator()(TIFF* tiff) const {
        if (tiff) TIFFClose(tiff);
    }
};
using TiffPtr = std::unique_ptr<TIFF, STTiffCloser>;

// A handle on the client's stream ("r" or "w"); libtiff's errors and warnings are kept quiet
// (a failed call is answered by its result). Null when libtiff refuses the stream.
TiffPtr TiffOpenStream(STTiffClient* client, const char* mode);
