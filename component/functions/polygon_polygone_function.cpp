// Functions 21 and 51 with their points in a Polygone value.
#include <vector>

#include "component/drawing_composante.h"
#include "component/functions/polygone_points.h"
#include "component/functions/vm_polygone.h"

void CDrawingComposante::PaintPolygonFromPolygone(IZEPImage* destination, void* polygone,
                                                  const PackedColour* fill,
                                                  const PackedColour* line, bool polyline) {
    if (destination == nullptr || polygone == nullptr) return;
    std::vector<POINT> points;
    // A failed read draws nothing; when the count or the memory was at fault, the reader has
    // already set the error on this instance.
    if (!bReadPolygonePoints(*this, static_cast<IVMPolygone*>(polygone), points)) return;
    // The reader's limit of 100000 points keeps this cast in range. An empty Polygone still gets
    // here, with a count of 0.
    PaintPolygonPoints(destination, static_cast<int32_t>(points.size()), points.data(), fill, line,
                       polyline);
}
