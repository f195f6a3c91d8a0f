#pragma once

#include <optional>

#include "kernel/geometry/spline.h"

/// A copy of an exact polynomial spline without those creases that turn by at most `angle` and go
/// when control points move by at most `distance`. Nothing when there is no such crease.
std::optional<spline> sg_smooth_surface_at_disc(const spline& creased, double distance,
                                                double angle);
