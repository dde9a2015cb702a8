/*
 * Makes a font in up to two attempts, first with the named family and then with the generic
 * sans-serif one. The families are only needed while the font is made and are deleted before
 * returning.
 */
#include "draw/gdiplus/gdip_font_maker.h"

#include "platform/gdiplus/gdiplus_flat.h"

STGdipFont* CreateGdipFontOrSansSerif(STGdipFont* holder, float size, const WCHAR* family,
                                      int32_t style) {
    if (holder == nullptr) return holder;
    *holder = STGdipFont();
    GpFontFamily* named = nullptr;
    GpFontFamily* sansSerif = nullptr;
    GpStatus status =
        GdipCreateFontFamilyFromName(family != nullptr ? family : u"", nullptr, &named);
    GpFontFamily* used = named;
    if (status != Ok) {
        status = GdipGetGenericFontFamilySansSerif(&sansSerif);
        used = status == Ok ? sansSerif : nullptr;
    }
    if (used != nullptr) {
        status = GdipCreateFont(used, size, style, UnitPoint, &holder->hFont);
        // Retries only after the named family failed; sans-serif is not tried twice. If sans-serif
        // cannot be fetched here, the status of the first GdipCreateFont stays.
        if (status != Ok && used == named) {
            if (GdipGetGenericFontFamilySansSerif(&sansSerif) == Ok)
                status = GdipCreateFont(sansSerif, size, style, UnitPoint, &holder->hFont);
        }
    }
    if (status != Ok) holder->hFont = nullptr;
    holder->nStatus = status;
    if (named != nullptr) GdipDeleteFontFamily(named);
    if (sansSerif != nullptr) GdipDeleteFontFamily(sansSerif);
    return holder;
}
