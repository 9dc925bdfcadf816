#pragma once
// The geometry algorithms in one include: triangulation and holes, face checks, clipping, outlines,
// B-splines.

#include "geomalg/bspline.h"
#include "geomalg/clip.h"
#include "geomalg/lobang.h"
#include "geomalg/segment.h"
#include "geomalg/solid.h"
#include "geomalg/trace.h"
#include "geomalg/triangulate.h"
