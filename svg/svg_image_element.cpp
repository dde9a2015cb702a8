#include "svg/svg_image_element.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/model/draw_params.h"
#include "draw/model/rects.h"
#include "foundation/held_reference.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/library_picture.h"
#include "svg/svg_int_conversion.h"
#include "svg/svg_picture.h"
#include "svg/svg_renderer.h"
#include "svg/svg_value_parsers.h"
#include "vm/protocol/xml_components.h"

namespace {

// The effects operation that pictures are asked for before an alpha multiplication.
constexpr int32_t kAlphaEffect[] = {8};

// Where the picture's bytes come from: decoded data, or a file read directly or through the
// document's loader.
struct STImageSource {
    std::string bytes;
    std::u16string file;
    IVMLoader* pLoader = nullptr;
    bool bData = false;
};

bool bFindSource(CSvgPicture* svg, const char* href, STImageSource* source) {
    if (strncasecmp(href, "data:", 5) == 0) {
        source->bData = true;
        return bDecodeSvgDataUrl(href, &source->bytes) && !source->bytes.empty();
    }
    if (svg == nullptr || !svg->bResolveReference(href, &source->file)) return false;
    source->pLoader = svg->pGetLoader();
    return true;
}

bool bLoad(CPicture* picture, const STImageSource& source) {
    if (source.bData) {
        const STMemoryBytes bytes{source.bytes.data(), source.bytes.size()};
        return picture->bLoadFromMemory(&bytes, 0, nullptr);
    }
    if (source.pLoader != nullptr)
        return picture->bLoadFromLoader(source.pLoader, source.file.c_str(), 0, nullptr);
    return picture->bLoadFromFile(source.file.c_str(), 2, nullptr);
}

// A new picture of the class with the caller's reference, loaded from the source.
template <class Picture>
CPicture* pLoadAs(CImageLibrary* owner, const STImageSource& source) {
    Held<CPicture> picture(new (std::nothrow) Picture(owner));
    if (!picture) return nullptr;
    picture->AddRef();
    return bLoad(picture.get(), source) ? picture.release() : nullptr;
}

// x, y, width and height; false when a side is not positive.
bool bReadImageBox(IXmlNode* node, CDblRect* box) {
    box->x = ReadAttributeNumber(node->pGetAttribute("x"));
    box->y = ReadAttributeNumber(node->pGetAttribute("y"));
    box->width = ReadAttributeNumber(node->pGetAttribute("width"));
    box->height = ReadAttributeNumber(node->pGetAttribute("height"));
    return box->width > 0 && box->height > 0;
}

}  // namespace

CPicture* LoadSvgImagePicture(CSvgPicture* svg, const char* href) {
    if (href == nullptr || *href == '\0') return nullptr;
    STImageSource source;
    if (!bFindSource(svg, href, &source)) return nullptr;
    CImageLibrary* owner = svg != nullptr ? svg->pGetOwner() : nullptr;
    // Neither class reads SVG. The codec-backed picture takes the raster formats GDI+ has no
    // decoder for (WebP, TGA, ...).
    if (CPicture* picture = pLoadAs<CGdiplusPicture>(owner, source)) return picture;
    return pLoadAs<CLibraryPicture>(owner, source);
}

void DrawSvgImage(CSvgRenderer* renderer, IDrawContext* context, const CIntRect& rect,
                  const char* href, const char* preserveAspectRatio, double opacity) {
    if (renderer == nullptr || context == nullptr) return;
    Held<CPicture> picture(LoadSvgImagePicture(renderer->pGetPicture(), href));
    if (!picture) return;
    CDrawParams params;
    opacity = opacity > 0.0 ? std::min(opacity, 1.0) : 0.0;  // NaN too
    if (opacity != 1.0) {
        Held<CBitmapEffects> effects(picture->pCreateBitmapEffects(kAlphaEffect, 1, nullptr));
        // Pictures without an effects object or without alpha pixels (JPEG, 24-bit BMP) take
        // the opacity at painting instead of being painted opaque.
        if (!effects || !effects->bMultiplyAlpha(opacity))
            params.SetOpacity(static_cast<uint8_t>(std::lround(opacity * 255)));
    }
    params.SetDisplayFlags(nParsePreserveAspectRatio(preserveAspectRatio));
    params.SetTransparencyMode(CDrawParams::kTransparencyImage);
    CIntRect destination = rect;
    if ((params.nGetDisplayFlags() & CDrawParams::kModeMask) == kSvgDisplaySlice) {
        context->SaveState();
        context->ClipToRect(&destination, 0);
        context->PaintImageInt(picture.get(), &params, &destination);
        context->RestoreState();
    } else {
        context->PaintImageInt(picture.get(), &params, &destination);
    }
}

void DrawSvgImageElement(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* node) {
    if (node == nullptr) return;
    const char* href = node->pGetAttribute("href");
    if (href == nullptr || *href == '\0') return;
    CDblRect box;
    if (!bReadImageBox(node, &box)) return;
    const int32_t left = nSvgDoubleToInt(box.x);
    const int32_t top = nSvgDoubleToInt(box.y);
    const int64_t right = nSvgDoubleToInt(box.x + box.width);
    const int64_t bottom = nSvgDoubleToInt(box.y + box.height);
    if (right <= left || bottom <= top) return;
    const CIntRect rect(left, top, static_cast<int32_t>(std::min<int64_t>(right - left, INT32_MAX)),
                        static_cast<int32_t>(std::min<int64_t>(bottom - top, INT32_MAX)));
    DrawSvgImage(renderer, context, rect, href, node->pGetAttribute("preserveAspectRatio"),
                 renderer != nullptr ? renderer->rStyle().Values().dOpacity : 1.0);
}
