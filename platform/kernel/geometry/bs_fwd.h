#pragma once

// The B-spline handles, for headers that only pass them on.
class bs2_curve_def;
class bs3_curve_def;
class bs3_surf_def;
using bs2_curve = bs2_curve_def*;
using bs3_curve = bs3_curve_def*;
using bs3_surface = bs3_surf_def*;
