/*
 * Ends the life of a shared font holder: the last Release() also deletes its GDI+ handle.
 */
#include "text/gdip_font_holder.h"

#include "platform/gdiplus/gdiplus_flat.h"

void CGdipFontHolder::Release() {
    if (--m_nRefCount == 0) delete this;
}

CGdipFontHolder::~CGdipFontHolder() {
    if (font.hFont != nullptr) GdipDeleteFont(font.hFont);
}
