// CGdipTextHintScope: the text rendering hint for one GDI+ text output. On a 32-bit ARGB
// bitmap text is greyscale-antialiased (grid-fitted), and the hint goes back to the system
// default afterwards. The first scope of the process also warms GDI+'s text up once.
#pragma once

#include <cstdint>

class CDrawContextGdiPlus;
class ISurfaceGdiPlus;
struct CGraphicsHolder;

class CGdipTextHintScope {
public:
    explicit CGdipTextHintScope(CDrawContextGdiPlus* context);
    ~CGdipTextHintScope();
    CGdipTextHintScope(const CGdipTextHintScope&) = delete;
    CGdipTextHintScope& operator=(const CGdipTextHintScope&) = delete;

    // Test hook: the next scope warms up again.
    static void RequestWarmUp();
    static bool bWarmUpPending();

private:
    ISurfaceGdiPlus* m_pSide = nullptr;
    CGraphicsHolder* m_pHolder = nullptr;
    uint8_t m_bChanged = 0;
};
