/*
 * Maps each statement code to its handler and holds small helpers shared by the handlers. Several
 * codes share one handler: FACE and LINE, every face and line attribute code, and FILE and
 * FILE_SUMMIT. The helpers build scoped names and check numeric arguments.
 */
#include "statements.h"

#include <cmath>

// A code with no case here gives null.
I3Handler i3HandlerFor(int code) {
    switch (code) {
    case I3_DELETE: return i3_delete;
    case I3_COORD: return i3_coord;
    case I3_NORMAL: return i3_normal;
    case I3_TCOORD: return i3_tcoord;
    case I3_COLOR: return i3_color;
    case I3_VERTEX: return i3_vertex;
    case I3_FACE:
    case I3_LINE: return i3_face;
    case I3_GROUP: return i3_group;
    case I3_LINK: return i3_link;
    case I3_MATERIAL: return i3_material;
    case I3_TEXTURE: return i3_texture;
    case I3_FACE_NORMAL:
    case I3_FACE_COLOR:
    case I3_FACE_TEXTURE:
    case I3_FACE_MATERIAL:
    case I3_LINE_NORMAL:
    case I3_LINE_COLOR:
    case I3_LINE_TEXTURE:
    case I3_LINE_MATERIAL: return i3_faceattr;
    case I3_GROUP_FACE:
    case I3_GROUP_LINE: return i3_groupface;
    case I3_GROUP_MATERIAL:
    case I3_GROUP_TEXTURE: return i3_groupattr;
    case I3_RESET: return i3_reset;
    case I3_LINK_XFORM: return i3_linkxform;
    case I3_FILE:
    case I3_FILE_SUMMIT: return i3_file;
    case I3_OUTPUT:
    case I3_OUTPUT_SCENE: return i3_output;
    case I3_TIME: return i3_time;
    case I3_CAMERA: return i3_camera;
    case I3_LIGHT: return i3_light;
    case I3_LIGHTGROUP: return i3_lightgroup;
    case I3_EFFECT: return i3_effect;
    case I3_EFFECTGROUP: return i3_effectgroup;
    case I3_MODEL: return i3_model;
    case I3_IMAGE: return i3_image;
    case I3_SCENE: return i3_scene;
    default: return nullptr;
    }
}

// An empty scope leaves the name alone; scope "g" and name "a" give "g.a".
std::string i3ScopedName(const std::string& scope, const std::string& name) {
    return scope.empty() ? name : scope + "." + name;
}

// Scans arguments from first up to last, stopping early at argc. Returns the index of the first
// one that is not finite, or, with narrow, that overflows as a float (1e39 qualifies). Returns -1
// when all pass or the range is empty.
int i3NonFiniteArgument(const I3Statement& st, int first, int last, bool narrow) {
    for (int i = first; i < last && i < st.argc(); ++i) {
        const double d = st.args[static_cast<std::size_t>(i)].dval;
        if (!std::isfinite(d) || (narrow && !std::isfinite(static_cast<float>(d)))) return i;
    }
    return -1;
}

// The report carries the argument's text, not its parsed value.
int i3BadNumber(I3Context& ctx, const I3Statement& st, int index) {
    return i3Error(ctx, I3_ERR_BAD_NUMBER, st.arg(index));
}
