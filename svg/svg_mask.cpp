#include "svg/svg_element_passes.h"
#include "svg/svg_renderer.h"

// Masks are not applied yet: the element draws unmasked.
void ApplyMask(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* element, IXmlNode*,
               int32_t passFlags) {
    renderer->RenderElement(context, element, passFlags | CSvgRenderer::kPassMaskDone);
}
