#include "app/core/view_image.h"

#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"

bool renderViewImage(int width, int height, RgbaImage& out) {
    out = {};
    const G3Drawarea* shown = g3CurrentDrawareaRecord();
    if (!shown || width < 1 || height < 1 || width > VIEW_IMAGE_MAX_SIDE || height > VIEW_IMAGE_MAX_SIDE)
        return false;
    G3Drawarea copy = *shown;
    OsmesaSurface surface(width, height);
    if (wg3CreateWindowDrawing(surface) < 0) {
        wg3AssignDrawarea(nullptr);
        return false;
    }
    G3Drawarea* area = g3CurrentDrawareaRecord();
    // The buffers of the new context are its own: probed again when drawn.
    copy.accumBits = -1;
    copy.aaPasses = -1;
    copy.width = width;
    copy.height = height;
    const double aspect = static_cast<double>(width) / height;
    copy.pers.aspect = aspect;
    const double centre = (copy.ortho.left + copy.ortho.right) / 2;
    const double half = (copy.ortho.top - copy.ortho.bottom) / 2 * aspect;
    if (half > 0) {
        copy.ortho.left = centre - half;
        copy.ortho.right = centre + half;
    }
    *area = copy;
    g3SetWindowSize(width, height);
    const bool drawn = wg3Redraw(&surface) == 1;
    if (drawn) out = surface.image();
    // The surface's pair and draw area go with it; nothing is left current.
    wg3RemoveDrawarea(&surface);
    wg3AssignDrawarea(nullptr);
    return drawn;
}
