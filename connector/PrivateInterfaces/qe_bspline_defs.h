#pragma once

#include "kernel/geometry/bs_surface.h"
#include "toolkit/geometry/bspline_def.h"

// The kernel's B-splines as the toolkit's definitions. Null gives the empty definition.

KVORBSplineDef3D ToBSplineDef3D(bs3_curve_view bs);
/// `offset` is added to every control point. A closed curve counts as periodic.
KVORBSplineDef2D ToBSplineDef2D(bs2_curve_view bs, const ZEQpar_vec& offset);
/// A closed direction counts as periodic.
KVORBSplineNetDef3D ToBSplineNetDef3D(bs3_surface_view bs);
