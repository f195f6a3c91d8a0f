#pragma once

#include "qe_export.h"
#include "qe_tags.h"

class ENTITY_LIST;

/// The repair steps that the healing jobs apply to one body, which it borrows. A step drops the
/// failure of a single entity and goes on with the next. A bool result says that the step ran, not
/// that it changed anything.
class Qe_PostProcessUtil {
 public:
  /// Makes the abort check, and asserts for a null body.
  explicit Qe_PostProcessUtil(Qe_BodyTag* body);

  /// Flips a planar face whose area is negative, and a face on a closed surface whose sense turns
  /// its lump inside out (`face_turned_inside_out`). False for any other face, and without an area.
  bool correctFaceSense(FACE* face);
  /// Reverses the first loop of a face that fails the loop check and whose area is negative.
  bool correctLoopSense(FACE* face);

  /// Snaps together the ends of an open intcurve on a closed edge, when they nearly meet.
  void MakeCurvesClosed();
  /// These mark B-splines as open, closed or periodic, as their shapes are.
  void fixCurveForms();
  void fixSurfaceForms();

  /// Interpolates the irregular curves of wire edges afresh. Stops, with false, at one that fails.
  bool fixfreeCurveIrregularity();
  /// Cuts the curves of wire edges that cross themselves down to their edges.
  bool fixfreeCurveSelfInterxn();
  /// These refit, through a grid of points, the curves of wire edges that still have the fault.
  bool fixLeftOverCurveIrreg();
  bool fixLeftOverCurveSelfInt();
  /// Likewise for the edges of faces, with their pcurves. Stops, with false, at a shared edge.
  bool fixLeftOverCurveSelfIntTrim();

  /// These move apart the coincident control points of edge curves and of spline surfaces.
  bool fixCurveCntrlPntCoincidence();
  bool fixSurfCntrlPntCoincidence();

  /// Extends a spline face's surface to hold the point at `t` of the coedge's pcurve, if any.
  QE_EXPORT void extendSplineSurf(FACE* face, COEDGE* coedge, double t);
  /// Extends the surface of every spline face to the box of its pcurves, which are then made anew;
  /// when `iterative`, step by step for as long as edges lie off it.
  void extendSplineSurf(bool iterative);
  /// Extends one surface to that box, when the box is longer than its range.
  QE_EXPORT void extendSplineSurf(FACE* face);

  /// Makes coedges that follow one another meet at one vertex.
  void FixError_VTX_NOT_SHARED();
  /// Removes the spline faces without extent in u or v that splitting does not mend.
  void removeBadUVFaces();
  /// Gives exact curves to the edges of conical faces whose degenerate loop misses the apex.
  void CheckAndFixNullEdgeAtApexProb();
  /// Adds to `bodies` what stands for the body: itself, or when it is a faulty wire body, which is
  /// then deleted, a body for each of its edges.
  bool ExplodeFaultyWireBody(ENTITY_LIST& bodies);

  /// Works at the kernel's sliver tolerance, or at `tolerance` when that is smaller and allowed.
  void removeSliverFaces(double tolerance, bool useKernelTolerance);
  /// Works at no more than the kernel's sliver tolerance. With `ownCollapse`, every short edge is
  /// collapsed here; without, the kernel finds and removes them.
  void removeSmallEdges(double tolerance, bool ownCollapse);
  /// Collapses the edges that lie within the tolerance of their vertices.
  void removeSmallTolerantEdges(bool = false);
  void removeSingleVertexSmallLinearEdge(double tolerance);

  /// Makes the B-spline of each approximated curve the curve itself, and renews what rests on it.
  static void ReplaceEdgeCrvWithExactIntCurves(const ENTITY_LIST& edges);

 private:
  /// Makes the edges round one end of the coedge use its vertex there, and lists the others.
  static void merge_vertex(COEDGE* coedge, bool atStart, ENTITY_LIST& replaced);
  /// The abort check, and the assertion of a body.
  bool hasBody() const;

  Qe_BodyTag* body_;
};
