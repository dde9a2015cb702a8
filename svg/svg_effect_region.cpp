#include "svg/svg_effect_region.h"

// Effect regions are not computed yet: masks and filters that need one draw nothing.
bool bComputeEffectRegion(CSvgEffectRegion*, IDrawContext*, IXmlNode*, bool, CIntRect*) {
    return false;
}

SIZE GetRegionPixelSize(const CSvgEffectRegion&) {
    return SIZE{0, 0};
}

CMatrix GetRegionMatrix(const CSvgEffectRegion&) {
    CMatrix identity;
    identity.Assign(*CMatrix::pIdentity());
    return identity;
}

CPicture* RenderOffscreen(const CSvgEffectRegion&, IXmlNode*, const CMatrix&, int32_t) {
    return nullptr;
}
