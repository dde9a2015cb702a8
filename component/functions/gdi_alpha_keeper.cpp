/*
 * Marks the bitmap only for a destination that keeps alpha; End runs unconditionally, marked or
 * not.
 */
#include "component/functions/gdi_alpha_keeper.h"

#include "vm/zep_image.h"

void CGdiAlphaKeeper::Begin(IZEPImage* destination, IDrawContext* context) {
    if (destination == nullptr || !destination->bKeepsAlpha()) return;
    m_marks.Begin(context);
}

void CGdiAlphaKeeper::End() {
    m_marks.End();
}
