#pragma once
// The whole geometry model in one include.

#include "geometry/builders.h"
#include "geometry/matrix.h"
#include "geometry/model.h"
#include "geometry/transform.h"
#include "geometry/uv.h"
