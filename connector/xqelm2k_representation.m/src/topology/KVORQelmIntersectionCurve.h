#pragma once

class EDGE;

/// Remakes the spline curve of an edge between two faces as their intersection curve, which carries
/// both surfaces and pcurves, and gives both coedges pcurves in step with it. When the kernel
/// cannot make that curve, the edge gets a plain B-spline. Any other edge is left as it is.
void rebuildIntersectionCurve(EDGE& edge);
