// SVG documents over arbitrary bytes: parsed by the host's XML component, drawn stretched onto
// a 64 x 64 ARGB GDI+ bitmap, then rendered once more at the document's size (clamped small)
// through pToBitmapPicture. The document comes through a loader that knows only it, so image
// references never reach the file system; the HTTP component is not registered, so "http://"
// references cannot start a download.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/model/draw_params.h"
#include "draw/vm_loader.h"
#include "foundation/held_reference.h"
#include "foundation/mem_block.h"
#include "foundation/vm_links.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "svg/svg_picture.h"

namespace {

constexpr char16_t kDocumentName[] = u"input.svg";

// Hands out the fuzz input under its own name and refuses every other one.
class CInputLoader final : public IVMLoader {
public:
    CInputLoader(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

    bool bFetch(STLoaderRequest* request) override {
        if (request == nullptr || request->pName == nullptr || request->pOutput == nullptr)
            return false;
        if (std::u16string_view(request->pName) != kDocumentName) return false;
        return request->pOutput->Assign(m_pData, static_cast<int32_t>(m_nSize));
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
};

// The runtime's services with the XML component alone, installed for the whole run.
struct CXmlOnlyServices {
    CXmlOnlyServices() {
        qxhost::RegisterXmlComponent(services);
        gpVMServices = &services;
    }
    qxhost::Services services;
};

// Up to 48 pixels a side: big enough for every element to reach the pixels, small enough
// that each input stays fast.
int32_t nClampSide(int32_t side) {
    return std::clamp(side, 1, 48);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CXmlOnlyServices installed;
    if (size == 0 || size > (1u << 16)) return 0;

    CInputLoader loader(data, size);
    Held<CSvgPicture> picture(new CSvgPicture(nullptr));
    picture->AddRef();
    if (!picture->bLoadFromLoader(&loader, kDocumentName, 0, nullptr)) return 0;

    Held<CDrawContextGdiPlus> context(new CDrawContextGdiPlus(nullptr));
    CDrawServices drawServices(nullptr);
    const SIZE square{64, 64};
    Held<IDrawSurface> surface(
        drawServices.pCreateBitmapSurface(&square, draw_bitmap_types::kGdiPlusArgb32, 0));
    if (!surface || !context->bAttachSurface(surface.get())) return 0;
    CDrawParams params;
    params.SetDisplayFlags(CDrawParams::kModeStretched);
    const CDblRect whole{0, 0, 64, 64};
    picture->Draw(context.get(), &params, &whole, nullptr, nullptr);

    const SIZE natural{nClampSide(picture->nGetWidth()), nClampSide(picture->nGetHeight())};
    Held<CPicture> snapshot(picture->pToBitmapPicture(context.get(), &natural, 0, 0));
    return 0;
}
