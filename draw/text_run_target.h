// ITextRunTarget: a context's own output of a text run's characters at caret positions, used
// for runs made by another back-end.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CDrawBrush;
class CDrawFont;
struct CDblPoint;

struct STRunText {
    const WCHAR* pText = nullptr;
    const double* pCaretX = nullptr;  // one per character, from the run's origin
    double dHeight = 0.0;
    int32_t nCount = 0;
    double dScale = 1.0;
};

class ITextRunTarget {
public:
    virtual void DrawRunText(CDrawFont* font, const CDrawBrush* brush, const CDblPoint* origin,
                             const STRunText* run) = 0;

protected:
    ~ITextRunTarget() = default;
};
