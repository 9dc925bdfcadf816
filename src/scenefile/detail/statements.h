#pragma once
// The statement handlers behind the keyword table (internal to the reader).

#include "scenefile/reader.h"

#include <array>
#include <vector>

struct D3FaceRecord;
struct D3Point;

using I3Handler = int (*)(I3Context& ctx, I3Statement& st, const std::string& scope);

// What a file group standing for a file that could not be read says about it (a group string).
inline constexpr const char* I3_NOT_FOUND_NOTE = "そんなファイル見付からない";

// The handler of a statement code, or null when the code has none (the statement is then undefined).
I3Handler i3HandlerFor(int code);

// Forgets the error hook and mode (part of i3ResetReader).
void i3ResetErrors();
// Allows OUTPUT again (part of i3ResetReader).
void i3ResetOutputTargets();

// The first argument in [first, last) whose number is not finite, or does not fit a float when
// `narrow` (the value is kept as one), or -1. A text such as 1e999 reads as infinite.
int i3NonFiniteArgument(const I3Statement& st, int first, int last, bool narrow);
// Reports error 20023 for argument `index`.
int i3BadNumber(I3Context& ctx, const I3Statement& st, int index);

// "scope.name", or the name itself for an empty scope.
std::string i3ScopedName(const std::string& scope, const std::string& name);

// The normal the reader gives a face built from these points without a NORMAL of its own: the sum of
// the fan's cross products over the first ten points, normalised. False when that has no length.
bool i3PointsNormal(const std::vector<D3Point>& points, std::array<float, 3>& normal);

// Builds the face or polyline of a FACE or LINE entry from its description.
void i3BuildFace(I3Context& ctx, int entry, D3FaceRecord& out);

// Geometry statements.
int i3_coord(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_normal(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_tcoord(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_color(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_vertex(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_face(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_faceattr(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_group(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_link(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_material(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_texture(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_groupface(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_groupattr(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_delete(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_reset(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_linkxform(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_file(I3Context& ctx, I3Statement& st, const std::string& scope);

// Scene statements.
int i3_time(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_camera(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_light(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_lightgroup(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_effect(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_effectgroup(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_model(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_image(I3Context& ctx, I3Statement& st, const std::string& scope);
int i3_scene(I3Context& ctx, I3Statement& st, const std::string& scope);
// DELETE of a scene, image, model, camera, light or time (in that order): 1 when the name was one of
// them, -1 when it is none.
int i3DeleteSceneObject(I3Context& ctx, const std::string& name);

// OUTPUT and OUTPUT_SCENE.
int i3_output(I3Context& ctx, I3Statement& st, const std::string& scope);
