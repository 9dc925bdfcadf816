/*
 * Looks up each solid kind's generator keyword, caption, module name and selector mask in one
 * table, and handles the dialog form: defaults, checks, picks from the views and conversion. A
 * form is checked by checkSolidForm on OK, copied into the shared GeneratorRequest by
 * fillGeneratorRequest, and turned into one FILE statement text by composeSolidStatement. The
 * composer checks the request again on its own, and both paths share rangeProblem, so a value the
 * dialog refuses is refused by the composer too. Problems are returned as values and shown to the
 * user only through reportSolidProblem.
 */
#include "generators/solids.h"

#include "env/config/message_catalogue.h"
#include "platform/ui.h"
#include "scenefile/reader.h"

#include <cmath>
#include <cstdio>

namespace {

// One row per kind; every lookup is a linear scan of kKinds.
struct KindInfo {
    int kind;
    const char* generator;
    const char* caption;
    const char* module;
    // Bit i set means SolidSelector i exists for the kind; e.g. the sphere's 0b0101 has bits 0 and
    // 2, the first point and the first length.
    unsigned selectors; // bit per SolidSelector
};

// A kind missing from this table makes every accessor below give an empty or false answer.
constexpr KindInfo kKinds[] = {
    {SOLID_BOX, "CUBE", "原始図形生成（直方体）", "Primcube", 0b0011},
    {SOLID_SPHERE, "SPHERE", "原始図形生成（球）", "Primsphe", 0b0101},
    {SOLID_CYLINDER, "CYLINDER", "原始図形生成（円柱）", "Primcily", 0b0111},
    {SOLID_PRISM, "FLATCYLI", "原始図形生成（角柱）", "Primflcy", 0b0111},
    {SOLID_CONE, "CONE", "原始図形生成（円錐・円錐台）", "Primcone", 0b1111},
    {SOLID_PYRAMID, "FLATCONE", "原始図形生成（角錐・角錐台）", "Primflco", 0b1111},
};

// Returns null for an unknown kind, which the public accessors turn into "" or false.
const KindInfo* info(int kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Two passes: the first snprintf, given a null buffer, only returns the length needed; the string
// is sized to exactly that, and the second call gets size + 1 so its terminator lands on the
// string's own end slot. E.g. "%s=%d" with "A", 5 gives n = 3 and "A=5". A negative n (an encoding
// error) gives an empty string.
std::string format(const char* fmt, auto... values) {
    const int n = std::snprintf(nullptr, 0, fmt, values...);
    std::string out(static_cast<std::size_t>(n < 0 ? 0 : n), '\0');
    if (n > 0) std::snprintf(out.data(), out.size() + 1, fmt, values...);
    return out;
}

// A catalogue problem with no argument text, so reportSolidProblem shows the bare message.
SolidProblem catalogue(int number) { return SolidProblem{number, {}, {}}; }
// Message 0 selects the plain message box, captioned with the kind's module name ("" for an
// unknown kind).
SolidProblem plain(const std::string& text, int kind) { return SolidProblem{0, text, solidModule(kind)}; }

// NaN or infinity in any coordinate fails.
bool finite(const D3Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The kind's own range checks, shared by the dialog's OK and the composer.
std::optional<SolidProblem> rangeProblem(int kind, double length1, double length2, double corners) {
    // Each test is written as !(x > 0) or !(x >= 0) so that NaN, which compares false with
    // everything, fails too. The box and unknown kinds have no range checks here.
    switch (kind) {
    case SOLID_SPHERE:
    case SOLID_CYLINDER:
        if (!(length1 > 0)) return catalogue(3319);
        break;
    case SOLID_CONE:
        // The cone's R1 is the one failure shown as a plain box rather than a catalogue message.
        if (!(length1 > 0)) return plain("下円半径が不正", kind);
        if (!(length2 >= 0)) return catalogue(3318);
        break;
    case SOLID_PRISM:
        if (!(length1 > 0)) return catalogue(3319);
        // The corner count must be at least 3, whole and at most 1e6: 4.5 fails the floor test,
        // NaN the first test, 2e6 the last.
        if (!(corners >= 3) || corners != std::floor(corners) || corners > 1e6) return catalogue(3322);
        break;
    case SOLID_PYRAMID:
        if (!(length1 > 0)) return catalogue(3320);
        if (!(length2 >= 0)) return catalogue(3321);
        if (!(corners >= 3) || corners != std::floor(corners) || corners > 1e6) return catalogue(3322);
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

// The accessors call info twice; the first call only guards against null.
bool isSolidKind(int kind) { return info(kind) != nullptr; }
const char* solidGenerator(int kind) { return info(kind) ? info(kind)->generator : ""; }
const char* solidCaption(int kind) { return info(kind) ? info(kind)->caption : ""; }
const char* solidModule(int kind) { return info(kind) ? info(kind)->module : ""; }
// E.g. SOLID_BOX gives "Primcube.txt"; an unknown kind an empty string.
std::string solidHelpFile(int kind) { return info(kind) ? std::string(info(kind)->module) + ".txt" : std::string(); }

bool solidHasSelector(int kind, int selector) {
    const KindInfo* k = info(kind);
    // The selector is bounded to 0..3 before the shift; e.g. the cylinder's 0b0111 shifted by 3
    // leaves 0, so its second length does not exist.
    return k && selector >= 0 && selector < 4 && (k->selectors >> selector & 1u);
}

// Fields a kind does not set keep SolidForm's member defaults; an unknown kind gets only its kind.
// The box's size lives in second, as the form's layout says.
SolidForm solidDefaults(int kind) {
    SolidForm f;
    f.kind = kind;
    switch (kind) {
    case SOLID_BOX: f.second = {0.3, 0.6, 0.9}; break;
    case SOLID_SPHERE: f.length1 = 0.6; break;
    case SOLID_CYLINDER:
        f.second = {0, 0, 0.6};
        f.length1 = 0.3;
        break;
    case SOLID_CONE:
        f.second = {0, 0, 0.6};
        f.length1 = 0.6;
        f.length2 = 0.3;
        break;
    case SOLID_PRISM:
        f.second = {0, 0, 0.6};
        f.length1 = 0.3;
        f.corners = 5;
        break;
    case SOLID_PYRAMID:
        f.second = {0, 0, 0.6};
        f.length1 = 0.6;
        f.length2 = 0.3;
        f.corners = 5;
        break;
    default: break;
    }
    return f;
}

// A non-zero number shows a catalogue message, with the text as its argument only when it is
// non-empty; otherwise a message box with the text and the caption.
void reportSolidProblem(const SolidProblem& problem) {
    if (problem.message != 0) {
        if (problem.text.empty()) z3Message(problem.message);
        else z3Message(problem.message, problem.text);
    } else {
        uiMessageBox(problem.text, problem.caption, MbButtons::Ok, MbIcon::Exclamation);
    }
}

// Only the first failing check is returned, so this order decides what the user sees: kind, name,
// ranges, then the fields that hold no number.
std::optional<SolidProblem> checkSolidForm(const SolidForm& form) {
    const int kind = form.kind;
    if (!isSolidKind(kind)) return plain("図形の種類が不正です", kind);
    if (kind != SOLID_BOX && form.name.empty()) return catalogue(3316);
    if (auto p = rangeProblem(kind, form.length1, form.length2, form.corners)) return p;
    // The checks above pass only numbers; the points are checked here, so that "nan" never reaches a
    // statement.
    const bool box = kind == SOLID_BOX;
    // The field's label depends on the kind: origin for the box, centre for the sphere, the bottom
    // centre for the others.
    if (!finite(form.first))
        return plain(std::string(box ? "原点" : kind == SOLID_SPHERE ? "中心" : "下面の中心") +
                         "の座標に数値を入力して下さい。", kind);
    // The sphere has no second point, so its second stays unchecked.
    if (kind != SOLID_SPHERE && !finite(form.second))
        return plain(std::string(box ? "大きさ" : "上面の中心の座標") + "に数値を入力して下さい。", kind);
    // A NaN length1 of every non-box kind is already refused by rangeProblem; this catches
    // infinity, which passes > 0.
    if (!std::isfinite(form.length1) && kind != SOLID_BOX) return plain("長さに数値を入力して下さい。", kind);
    // Likewise a NaN length2 fails >= 0 above, so only infinity gets here.
    if ((kind == SOLID_CONE || kind == SOLID_PYRAMID) && !std::isfinite(form.length2))
        return plain("上面の長さに数値を入力して下さい。", kind);
    return std::nullopt;
}

// Only the two coordinates in the view's plane change; the third is kept.
bool solidPick(SolidForm& form, int viewCode, const D3Vector& p) {
    if (!solidHasSelector(form.kind, form.selector)) return false;
    // View codes: 2 is the plan, 1 and 8 the south and north elevations, 4 and 16 the east and
    // west ones.
    const bool plan = viewCode == 2, southNorth = viewCode == 1 || viewCode == 8,
               eastWest = viewCode == 4 || viewCode == 16;
    // Any other view leaves the form untouched.
    if (!plan && !southNorth && !eastWest) return false;
    if (form.selector == SELECT_FIRST_POINT || form.selector == SELECT_SECOND_POINT) {
        D3Vector& v = form.selector == SELECT_FIRST_POINT ? form.first : form.second;
        if (plan) {
            v.x = p.x;
            v.y = p.y;
        } else if (southNorth) {
            v.x = p.x;
            v.z = p.z;
        } else {
            v.y = p.y;
            v.z = p.z;
        }
        return true;
    }
    // The second length is measured from the top centre, every other length from the first point.
    // E.g. centre (0, 0) and pick (3, 4): plan gives 5, south or north |3| = 3, east or west |4| =
    // 4.
    const D3Vector& centre = form.selector == SELECT_SECOND_LENGTH ? form.second : form.first;
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    const double length = plan ? std::sqrt(dx * dx + dy * dy) : southNorth ? std::fabs(dx) : std::fabs(dy);
    (form.selector == SELECT_SECOND_LENGTH ? form.length2 : form.length1) = length;
    return true;
}

// Only x and y are copied, so the height between the centres is kept.
void solidCopyBottomToTop(SolidForm& form) {
    form.second.x = form.first.x;
    form.second.y = form.first.y;
}

void solidCopyTopToBottom(SolidForm& form) {
    form.first.x = form.second.x;
    form.first.y = form.second.y;
}

// A function-local static: one request for the whole process, made on the first call.
GeneratorRequest& generatorRequest() {
    static GeneratorRequest request;
    return request;
}

// Only the kind survives the reset; everything else goes back to the member defaults (scalars 1,
// count 3) before the name is set.
void resetGeneratorRequest(GeneratorRequest& request, const std::string& name) {
    const int kind = request.kind;
    request = GeneratorRequest{};
    request.kind = kind;
    request.name = name;
}

// The scalars and the count are cleared first, so values of an earlier kind are not carried into
// fields this kind does not set. The form's first and second are swapped into the request: request
// first = size or top, second = origin, centre or bottom.
void fillGeneratorRequest(GeneratorRequest& r, const SolidForm& f) {
    r.kind = f.kind;
    r.name = f.name;
    r.scalar1 = r.scalar2 = 0;
    r.count = 3;
    switch (f.kind) {
    case SOLID_BOX:
        r.first = f.second;
        r.second = f.first;
        break;
    case SOLID_SPHERE:
        r.first = {0, 0, 0};
        r.second = f.first;
        r.scalar2 = f.length1;
        break;
    default:
        r.first = f.second;
        r.second = f.first;
        r.scalar2 = f.length1;
        if (f.kind == SOLID_CONE || f.kind == SOLID_PYRAMID) r.scalar1 = f.length2;
        // A corner count that is no whole number stays out of int's range check here: the composer
        // refuses it through the dialog's own check.
        if (f.kind == SOLID_PRISM || f.kind == SOLID_PYRAMID)
            r.count = std::isfinite(f.corners) && std::fabs(f.corners) < 1e9 ? static_cast<int>(f.corners) : 0;
        break;
    }
}

// The steps are kind, ranges, finiteness, then formatting; a refusal sets problem and leaves text
// empty.
ComposedStatement composeSolidStatement(const GeneratorRequest& r) {
    ComposedStatement out;
    const int kind = r.kind;
    if (!isSolidKind(kind)) {
        out.problem = plain("図形の種類が不正です", kind);
        return out;
    }
    // The mapping is the reverse of fillGeneratorRequest: scalar2 holds the radius, R1, L or L1,
    // and scalar1 holds R2 or L2.
    const double length1 = r.scalar2, length2 = r.scalar1;
    // The int count goes into the corner check as a double; the 0 that fillGeneratorRequest gives
    // for an out-of-range corner value fails the >= 3 test.
    if (auto p = rangeProblem(kind, length1, length2, r.count)) {
        out.problem = p;
        return out;
    }
    if (!finite(r.first) || !finite(r.second) || !std::isfinite(length1) || !std::isfinite(length2)) {
        out.problem = plain("数値でない値があります。", kind);
        return out;
    }
    // The pointer into r.name is used only within this call, while r is alive.
    const char* n = r.name.c_str();
    const D3Vector& a = r.first;  // size or top
    const D3Vector& b = r.second; // origin, centre or bottom
    switch (kind) {
    case SOLID_BOX:
        // The box writes its origin, then its size. E.g. name "G", origin 0, size (0.3, 0.6, 0.9)
        // gives "G=FILE(CUBE, 0.000000, 0.000000, 0.000000, 0.300000, 0.600000, 0.900000);".
        out.text = format("%s=FILE(CUBE, %f, %f, %f, %f, %f, %f);", n, b.x, b.y, b.z, a.x, a.y, a.z);
        break;
    case SOLID_SPHERE:
        out.text = format("%s=FILE(SPHERE, %f, %f, %f, %f);", n, b.x, b.y, b.z, length1);
        break;
    case SOLID_CYLINDER:
        // The bottom centre, then the top centre, then the radius, with three decimals.
        out.text = format("%s=FILE(CYLINDER, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f);", n, b.x, b.y, b.z, a.x,
                          a.y, a.z, length1);
        break;
    case SOLID_PRISM:
        out.text = format("%s=FILE(FLATCYLI, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %d);", n, b.x, b.y, b.z,
                          a.x, a.y, a.z, length1, r.count);
        break;
    case SOLID_CONE:
        out.text = format("%s=FILE(CONE, %f, %f, %f, %f, %f, %f, %f, %f);", n, b.x, b.y, b.z, a.x, a.y, a.z,
                          length1, length2);
        break;
    case SOLID_PYRAMID:
        out.text = format("%s=FILE(FLATCONE, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %d);", n, b.x, b.y,
                          b.z, a.x, a.y, a.z, length1, length2, r.count);
        break;
    // Every kind that passes isSolidKind has a case above, so text is empty only when the request
    // was refused.
    default: break;
    }
    return out;
}

// Refuses an empty name, a leading # or $, any byte up to 32 (space and control characters), DEL,
// and = ( ) , ; ". What is left is accepted only when i3FindKeyword returns null for it.
bool isStatementName(const std::string& name) {
    if (name.empty() || name[0] == '#' || name[0] == '$') return false;
    for (const char c : name) {
        // The byte is read as unsigned, so bytes above 127 (multibyte text) are not negative and
        // pass the <= 32 test.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u == 127 || c == '=' || c == '(' || c == ')' || c == ',' || c == ';' || c == '"') return false;
    }
    return i3FindKeyword(name) == nullptr;
}
