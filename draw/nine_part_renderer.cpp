/*
 * Cuts a picture frame and a target box into matching 3 x 3 grids and paints each pair of cells
 * through the context. SetPicture, SetSourceRect and SetDescriptor store the inputs and can come
 * in any order, but before Draw, which does nothing without a picture. Two sets of margins are
 * kept: the unscaled ones cut the picture, the scaled ones cut the box. Until SetDescriptor is
 * called the box margins are 0, so only the centre part is drawn, over the whole box.
 */
#include "draw/nine_part_renderer.h"

#include <algorithm>
#include <cmath>

#include "draw/draw_context.h"
#include "draw/picture.h"
#include "platform/win32/user.h"

namespace {

constexpr uint32_t kModeNatural = 1;
constexpr uint32_t kModeStretched = 3;
constexpr uint32_t kModeTiled = 4;
// In order of precedence: DrawPart keeps the first one it finds set and drops the other.
constexpr uint32_t kQualityFlags[] = {0x200000, 0x800000};

// Margins and scales come from other modules: margins are held to a range in which the part
// rectangles cannot overflow, a scale that is not a number counts as 1, and a scaled margin is
// held to that range before it is truncated.
constexpr int32_t kMarginLimit = 1 << 28;

int32_t nHeld(int32_t margin) {
    return std::clamp(margin, -kMarginLimit, kMarginLimit);
}

// Truncates toward zero: a margin of 10 at scale 1.25 gives 12.
int32_t nScaled(int32_t margin, double scale) {
    if (std::isnan(scale)) scale = 1.0;
    const double limit = kMarginLimit;
    return static_cast<int32_t>(std::clamp(margin * scale, -limit, limit));
}

}  // namespace

CNinePartRenderer::CNinePartRenderer() {
    m_params.SetDisplayFlags(1);
}

// Gives back the reference taken in SetPicture.
CNinePartRenderer::~CNinePartRenderer() {
    if (m_pPicture != nullptr) m_pPicture->Release();
}

// Null keeps the earlier rectangle. One without positive width and height is stored, but Draw then
// uses the current frame instead.
void CNinePartRenderer::SetSourceRect(const RECT* source) {
    if (source == nullptr) return;
    m_source = CIntRect(source->left, source->top, source->right - source->left,
                        source->bottom - source->top);
}

void CNinePartRenderer::SetPicture(CPicture* picture, const CDrawParams* params) {
    // The new reference is taken before the old one is dropped: if the same picture is set again
    // and this object holds its last reference, releasing first would destroy it.
    if (picture != nullptr) picture->AddRef();
    if (m_pPicture != nullptr) m_pPicture->Release();
    m_pPicture = picture;
    if (params != nullptr) m_params.Assign(*params);
}

void CNinePartRenderer::SetDescriptor(const CNinePartDesc* desc) {
    if (desc == nullptr) return;
    m_nLeft0 = nHeld(desc->nLeft);
    m_nRight0 = nHeld(desc->nRight);
    m_nTop0 = nHeld(desc->nTop);
    m_nBottom0 = nHeld(desc->nBottom);
    m_bTileTopBottom = desc->bTileTopBottom;
    m_bTileLeftRight = desc->bTileLeftRight;
    m_bTileCentre = desc->bTileCentre;
    std::copy(std::begin(desc->abParts), std::end(desc->abParts), m_abParts);
    // Both scales must differ from 1.
    if ((desc->nFlags & CNinePartDesc::kScalesGiven) != 0 && desc->dScaleX != 1.0 &&
        desc->dScaleY != 1.0) {
        // Only the box margins are scaled. With nLeft 10 and scale 2, 10 picture pixels cover 20
        // in the box, so the corners have to be stretched too.
        m_nLeft = nScaled(m_nLeft0, desc->dScaleX);
        m_nRight = nScaled(m_nRight0, desc->dScaleX);
        m_nTop = nScaled(m_nTop0, desc->dScaleY);
        m_nBottom = nScaled(m_nBottom0, desc->dScaleY);
        m_nCornerMode = kModeStretched;
    } else {
        m_nLeft = m_nLeft0;
        m_nRight = m_nRight0;
        m_nTop = m_nTop0;
        m_nBottom = m_nBottom0;
        m_nCornerMode = kModeNatural;
    }
}

void CNinePartRenderer::DrawAt(IDrawContext* context, int32_t x, int32_t y, int32_t width,
                               int32_t height) {
    // DrawPart adds the offset to each target cell. It is cleared afterwards so that a later
    // direct Draw starts at 0, 0 again.
    m_offset = POINT{x, y};
    Draw(context, width, height);
    m_offset = POINT{0, 0};
}

void CNinePartRenderer::Draw(IDrawContext* context, int32_t width, int32_t height) {
    if (m_pPicture == nullptr || context == nullptr) return;
    // Held to the same limit as the margins, so differences such as W - R stay within 2^29.
    width = nHeld(width);
    height = nHeld(height);
    // A grid below 1 counts as 1: parameters also come from other modules.
    const int32_t columns = std::max(m_params.nGetFrameColumns(), 1);
    const int32_t rows = std::max(m_params.nGetFrameRows(), 1);
    const int32_t pictureWidth = m_pPicture->nGetWidth();
    // Integer division: a picture 100 wide in 3 columns has frames of 33, and its last pixel
    // column belongs to none.
    int32_t fw = pictureWidth / columns;
    int32_t fh = m_pPicture->nGetHeight() / rows;
    const int32_t column = m_params.GetFrameColumn();
    POINT offset{column * fw, m_params.GetFrameRow() * fh};
    if (m_source.width > 0 && m_source.height > 0) {
        fw = m_source.width;
        fh = m_source.height;
        // The column still steps by the strip's frame width, not by the source width: x 5, column
        // 2 and frames of 30 give 65.
        offset = POINT{m_source.x + column * (pictureWidth / columns), m_source.y};
    }

    const int32_t W = width, H = height, L = m_nLeft, R = m_nRight, T = m_nTop, B = m_nBottom;
    RECT dest[9] = {{0, 0, L, T},     {L, 0, W - R, T},     {W - R, 0, W, T},
                    {0, T, L, H - B}, {L, T, W - R, H - B}, {W - R, T, W, H - B},
                    {0, H - B, L, H}, {L, H - B, W - R, H}, {W - R, H - B, W, H}};
    // In a box narrower than both margins the right column starts where the left one ends. With W
    // 50, L 30 and R 30 it moves from 20 to 30 and covers 30 to 50, while the middle column, 30 to
    // 20, is empty and gets skipped. The bottom row below is treated alike.
    for (const int32_t i : {2, 5, 8})
        dest[i].left = std::max<LONG>(dest[i].left, L);
    for (const int32_t i : {6, 7, 8})
        dest[i].top = std::max<LONG>(dest[i].top, T);
    const int32_t L0 = m_nLeft0, R0 = m_nRight0, T0 = m_nTop0, B0 = m_nBottom0;
    RECT source[9] = {{0, 0, L0, T0},       {L0, 0, fw - R0, T0},       {fw - R0, 0, fw, T0},
                      {0, T0, L0, fh - B0}, {L0, T0, fw - R0, fh - B0}, {fw - R0, T0, fw, fh - B0},
                      {0, fh - B0, L0, fh}, {L0, fh - B0, fw - R0, fh}, {fw - R0, fh - B0, fw, fh}};
    if (offset.x > 0 || offset.y > 0) {
        for (RECT& r : source)
            OffsetRect(&r, offset.x, offset.y);
    }
    const uint32_t edgeTB = m_bTileTopBottom != 0 ? kModeTiled : kModeStretched;
    const uint32_t edgeLR = m_bTileLeftRight != 0 ? kModeTiled : kModeStretched;
    const uint32_t centre = m_bTileCentre != 0 ? kModeTiled : kModeStretched;
    // In part order, row by row; the four corners share m_nCornerMode.
    const uint32_t modes[9] = {m_nCornerMode, edgeTB,        m_nCornerMode, edgeLR,       centre,
                               edgeLR,        m_nCornerMode, edgeTB,        m_nCornerMode};
    for (int32_t part = 1; part <= 9; ++part) {
        DrawPart(context, part, source[part - 1], dest[part - 1], modes[part - 1]);
    }
}

void CNinePartRenderer::DrawPart(IDrawContext* context, int32_t part, RECT source, RECT destination,
                                 uint32_t mode) {
    // A negative margin can put a source edge before the picture; it is cut to 0 and the target
    // cell stays as it is.
    source.top = std::max<LONG>(source.top, 0);
    source.left = std::max<LONG>(source.left, 0);
    // Empty cells are normal here: a margin of 0 or a small box produces them.
    if (destination.top >= destination.bottom || destination.left >= destination.right) return;
    OffsetRect(&destination, m_offset.x, m_offset.y);
    if (m_abParts[part - 1] == 0) return;
    if (source.top >= source.bottom || source.left >= source.right) return;
    // The caller's rendering-quality choice survives; the rest of its flags give way.
    uint32_t flags = mode;
    const uint32_t held = m_params.nGetDisplayFlags();
    for (const uint32_t quality : kQualityFlags) {
        if ((held & quality) != 0) {
            flags |= quality;
            break;
        }
    }
    // Written back to m_params with the quality flag included, so the next part finds it again,
    // while this part's mode is left behind.
    m_params.SetDisplayFlags(flags);
    CDrawParams single;
    single.Assign(m_params);
    // The source rectangle already includes the frame's offset, so the copy describes a single
    // frame. m_params keeps the real grid for the next Draw.
    single.SetFrameGrid(1, 1);
    single.nSetCurrentFrame(0);
    const CIntRect from(source.left, source.top, source.right - source.left,
                        source.bottom - source.top);
    const CIntRect to(destination.left, destination.top, destination.right - destination.left,
                      destination.bottom - destination.top);
    context->PaintImagePartInt(m_pPicture, &single, &from, &to);
}
