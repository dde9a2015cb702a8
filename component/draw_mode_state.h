// CDrawModeState: a drawing mode (raster operation, smoothing of lines and of text), kept
// instance-wide by each drawing component instance and per destination by its attributes.
#pragma once

#include <cstdint>

class CDrawModeState {
public:
    // The copy-pen raster operation.
    static constexpr int32_t kRasterCopyPen = 13;

    virtual ~CDrawModeState() = default;

    int32_t nRasterOperation = kRasterCopyPen;
    int32_t nSmoothLines = 0;  // 0 or 1
    int32_t nSmoothText = 0;   // 0 or 1
};
