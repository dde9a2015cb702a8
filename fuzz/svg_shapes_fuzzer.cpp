// The geometry of every shape element over any attribute text: each attribute of a made-up
// element answers the input, so lengths with units, point lists, path data through the path
// cache and view boxes all read it. Outlines stay bounded by the input and finite where the
// readers promise it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "draw/model/draw_path.h"
#include "draw/model/matrix.h"
#include "draw/model/rects.h"
#include "svg/svg_lengths.h"
#include "svg/svg_path_cache.h"
#include "svg/svg_shape_outline.h"
#include "svg/svg_value_parsers.h"
#include "svg/svg_viewport.h"
#include "vm/protocol/xml_components.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// An element whose every attribute is the fuzzer's text.
class CEveryAttribute final : public IXmlNode {
public:
    explicit CEveryAttribute(const char* text) : m_text(text) {}
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t nGetKind() override { return kXmlKindElement; }
    const char* pGetName() override { return "shape"; }
    const char* pGetText() override { return nullptr; }
    const char* pGetAttribute(const char*) override { return m_text; }
    IXmlNode* pGetFirstChild(int32_t) override { return nullptr; }
    IXmlNode* pGetChild(int32_t, int32_t) override { return nullptr; }
    bool bMoveToNextSibling(int32_t, int32_t) override { return false; }
    IXmlNode* pGetReference(IXmlDocument*, int32_t) override { return nullptr; }

private:
    const char* m_text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CEveryAttribute node(text.c_str());
    static CSvgPathCache cache(size_t{1} << 16);

    const STSvgLengthBasis basis{300, 150, 16};
    for (const ESvgLengthAxis axis :
         {ESvgLengthAxis::kHorizontal, ESvgLengthAxis::kVertical, ESvgLengthAxis::kOther})
        Check(std::isfinite(dReadSvgGeometryLength(text.c_str(), axis, basis, 0.0)));

    using H = ESvgElementHandler;
    for (const H shape : {H::kRect, H::kLine, H::kCircle, H::kEllipse, H::kPolyline, H::kPolygon,
                          H::kPath, H::kImage}) {
        CDrawPath path;
        STSvgShapeOutline info;
        const bool any =
            bAppendSvgShapeOutline(shape, &node, STSvgOutlineContext{basis, &cache}, &path, &info);
        if (!any) continue;
        // A point list has at most one point per two characters; path data at most four
        // commands per character; the other shapes a fixed handful.
        Check(path.nGetCommandCount() <= 4 * static_cast<int32_t>(size) + 16);
        Check(path.nGetCoordinateCount() <= 8 * static_cast<int32_t>(size) + 64);
        bSvgOutlineHasArea(path);
    }
    Check(cache.nBytes() <= (size_t{1} << 16));

    double box[4] = {0, 0, 0, 0};
    const char* cursor = text.c_str();
    for (double& value : box)
        value = ReadSvgNumber(&cursor);
    CMatrix matrix;
    const CDblRect viewport{1, 2, 300, 150};
    if (bMapSvgViewBox(box, text.c_str(), viewport, &matrix)) {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                Check(std::isfinite(matrix.At(i, j)));
    }
    return 0;
}
