#pragma once

class COEDGE;
class EDGE;

/// Makes the pcurves of coedges usable. Null arguments, and coedges without a surface, are ignored.
class Qe_FixPCurve {
 public:
  /// Gives a coedge on a parametric surface a pcurve; one for which none can be made stays as it
  /// is.
  static void addPCurve(COEDGE* coedge);
  /// Adds a missing pcurve, and maps one whose range is not the coedge's onto that range.
  static void FixPCurveOnParametricSurface(COEDGE* coedge);
  /// The same for each coedge of an edge that has a curve.
  static void FixPCurveOnParametricSurface(EDGE* edge);
};
