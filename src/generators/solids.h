#pragma once
// The primitive solids: box, sphere, cylinder, prism, cone and pyramid. A solid is never built here: its
// dialog fills a form, the form becomes the generator request, and the request one statement
// "NAME=FILE(CUBE, ...);" that the statement reader hands to the generator program of that name. This
// header holds the window-free part of the six dialogs: the form with its defaults, the checks of OK,
// the picks from the views, the request and the statement composer.

#include "geometry/matrix.h"

#include <optional>
#include <string>

// The kinds of solid; each is also the shell's interaction mode while its dialog is open.
inline constexpr int SOLID_BOX = 17;
inline constexpr int SOLID_SPHERE = 18;
inline constexpr int SOLID_CYLINDER = 19;
inline constexpr int SOLID_PRISM = 20;
inline constexpr int SOLID_CONE = 21;
inline constexpr int SOLID_PYRAMID = 22;
inline constexpr int SOLID_FIRST = SOLID_BOX;
inline constexpr int SOLID_LAST = SOLID_PYRAMID;
bool isSolidKind(int kind);

// "CUBE", "SPHERE", ... ("" for another number).
const char* solidGenerator(int kind);
// The dialog's caption ("原始図形生成（直方体）", ...).
const char* solidCaption(int kind);
// The dialog's module name, the caption of its plain message boxes ("Primcube", ...).
const char* solidModule(int kind);
// Its help text file ("Primcube.txt", ...).
std::string solidHelpFile(int kind);

// The field groups a pick fills, chosen by the check boxes beside them (one at a time).
enum SolidSelector : int {
    SELECT_FIRST_POINT = 0,  // origin (box), centre (sphere), bottom centre
    SELECT_SECOND_POINT = 1, // size (box), top centre
    SELECT_FIRST_LENGTH = 2, // radius, R1, L, L1: measured from the first point
    SELECT_SECOND_LENGTH = 3, // R2, L2: measured from the top centre
};
// Whether a kind's dialog has that selector (box: first and second point; sphere: centre and radius;
// cylinder and prism: bottom, top and length; cone and pyramid: all four).
bool solidHasSelector(int kind, int selector);

// What a dialog shows. A field that holds no number is NaN, and fails every check that reads it.
struct SolidForm {
    int kind = SOLID_BOX;
    D3Vector first{0, 0, 0};  // origin, centre or bottom centre
    D3Vector second{0, 0, 0}; // box: width, depth, height along x, y, z; else the top centre
    double length1 = 0;       // radius, R1, L or L1
    double length2 = 0;       // R2 or L2
    double corners = 0;       // N of the prism and the pyramid
    std::string name;         // the new group's name
    int selector = SELECT_FIRST_POINT;
};
// The dialog's defaults, set when it is made: box size 0.3, 0.6, 0.9; sphere radius 0.6; the others a
// top centre 0.6 above the bottom, radius 0.3, R1 0.6 and R2 0.3, L 0.3, L1 0.6 and L2 0.3, N 5.
SolidForm solidDefaults(int kind);

// A failed check: a catalogue message, or (the cone's R1) a plain message box.
struct SolidProblem {
    int message = 0;      // catalogue number; 0 for a plain box
    std::string text;     // the plain box's text, or the catalogue message's argument
    std::string caption;  // the plain box's caption
};
// Shows the problem to the user.
void reportSolidProblem(const SolidProblem& problem);

// The dialog's own checks of OK, in this order: the name (3316; not the box), the cone's R1 > 0
// ("下円半径が不正") and R2 >= 0 (3318), the radius > 0 (3319) of the sphere and the cylinder, the prism's
// L > 0 (3319) and N >= 3 (3322), the pyramid's L1 > 0 (3320), L2 >= 0 (3321) and N >= 3 (3322).
// N must be a whole number. Beyond these, a field of any dialog that holds no number (or a
// coordinate of a box) is refused with a box naming it, since the statement would carry "nan".
std::optional<SolidProblem> checkSolidForm(const SolidForm& form);

// A pick in a view at world point (x, y, z) fills the selected field group. Points: the plan view
// (2) gives x and y, the south and north elevations (1, 8) x and z, the east and west ones (4, 16) y
// and z; the box's size takes the coordinates as they are. Lengths: the distance from the reference
// centre (the first point, or the top centre for the second length) in the plane of the view: plan
// sqrt(dx² + dy²), south and north |dx|, east and west |dy|. Any other view changes nothing (false).
bool solidPick(SolidForm& form, int viewCode, const D3Vector& point);

// The dialog's arrow buttons: "↓" copies the bottom centre's x and y into the top centre, "↑" the top's
// into the bottom; neither z changes.
void solidCopyBottomToTop(SolidForm& form);
void solidCopyTopToBottom(SolidForm& form);

// The request that carries a command's values to the statement composer.
struct GeneratorRequest {
    int kind = SOLID_BOX;
    D3Vector first{0, 0, 0};
    D3Vector second{0, 0, 0};
    double scalar1 = 1.0;
    double scalar2 = 1.0;
    int count = 3;
    std::string name;
};
// The process-wide request (reset by the module's reset).
GeneratorRequest& generatorRequest();
// The state a dialog's opening sets: both points at the origin, both scalars 1, count 3, the name.
void resetGeneratorRequest(GeneratorRequest& request, const std::string& name);
// Fills the request from a form: box first = size, second = origin; the others first = top,
// second = bottom; sphere scalar2 = radius; cylinder scalar2 = radius; prism scalar2 = L, count = N;
// cone scalar1 = R2, scalar2 = R1; pyramid scalar1 = L2, scalar2 = L1, count = N.
void fillGeneratorRequest(GeneratorRequest& request, const SolidForm& form);

// The statement for the request ("GRP1=FILE(CUBE, 0.000000, ...);"; box, sphere and cone with six
// decimals, cylinder, prism and pyramid with three). A value out of range (or not finite) gives no
// statement but the problem its dialog reports, so that nothing stale or empty is ever run.
struct ComposedStatement {
    std::string text;                   // empty when refused
    std::optional<SolidProblem> problem;
};
ComposedStatement composeSolidStatement(const GeneratorRequest& request);

// Whether a text can stand as a group name at the head of a statement: not empty, no blanks or
// control characters (the reader drops them), none of = ( ) , ; " (they end the name or open a
// quote), not beginning with # (a comment) or $ (a parameter), and not a keyword of the language.
bool isStatementName(const std::string& name);
