#include "svg/svg_element_passes.h"
#include "svg/svg_renderer.h"

// Clip paths are not applied yet: the element draws unclipped.
void ApplyClipPath(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* element, IXmlNode*,
                   int32_t passFlags) {
    renderer->RenderElement(context, element, passFlags | CSvgRenderer::kPassClipDone);
}
