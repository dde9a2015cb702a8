// The GIF LZW decoder: codes from data sub-blocks into the pixels of one frame, rows in file
// order (interlaced frames in their four passes).
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/gif/gif_sub_blocks.h"

// Receives the decoded indexes of a frame: row (0 = the frame's top row), column, index.
class IGifPixelSink {
public:
    virtual void PutRow(int32_t row, const uint8_t* indexes, int32_t count, int32_t column) = 0;

protected:
    ~IGifPixelSink() = default;
};

// The frame's rows in the order the data delivers them.
std::vector<int32_t> GifRowOrder(int32_t height, bool interlaced);

// Decodes the codes of one frame of `width` x `height` pixels (both above 0) with minimum code
// size `minCodeSize`. True when the frame ends at its end code, at the end of its data, or
// once all its pixels are out; false for a code size outside 1-11, a table overflow, and a
// code that is not in the table before height - 1 rows are complete.
bool bGifLzwDecode(CGifSubBlocks& blocks, int32_t minCodeSize, int32_t width, int32_t height,
                   bool interlaced, IGifPixelSink& sink);
