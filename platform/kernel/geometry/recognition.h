#pragma once

#include <memory>

#include "kernel/geometry/curve.h"
#include "kernel/geometry/surface.h"

/// The line or the circle, running the same way, that a finite stretch of a curve follows within
/// `tol`; null when there is none. The start of the stretch is at its parameter 0.
std::unique_ptr<curve> recognise_curve(const curve& cu, const ZEQinterval& range, double tol);

/// The plane, sphere, circular cylinder or cone, or doughnut, with the same normal, that a finite
/// part of a surface follows within `tol`; null when there is none.
std::unique_ptr<surface> recognise_surface(const surface& sf, const ZEQpar_box& box, double tol);
