#pragma once

#include "toolkit/geometry/bspline_def.h"

// Tests and small repairs of B-spline definitions. An empty definition passes and stays empty.

/// Tangent continuity of a curve. The tolerance is an angle in the tests, and in `makeG1` the
/// distance that a control point may move.
class KVORBSplineDiscUtil3D {
 public:
  KVORBSplineDiscUtil3D(KVORBSplineDef3D& curve, double tolerance)
      : curve_(curve), tolerance_(tolerance) {}

  bool isG1AtAllKnotDegreeMultiplicities() const;
  /// For clamped ends.
  bool isG1AtSeam() const;
  /// Smooths the slight kinks; real corners stay.
  void makeG1();

 private:
  KVORBSplineDef3D& curve_;
  double tolerance_;
};

/// The same for a surface. `makeG1` is for polynomial ones.
class Gk_BSplNetDiscUtil {
 public:
  Gk_BSplNetDiscUtil(double tolerance, KVORBSplineNetDef3D& surface)
      : surface_(surface), tolerance_(tolerance) {}

  bool isG1AtUSeam() const { return isG1AtSeam(0); }
  bool isG1AtVSeam() const { return isG1AtSeam(1); }
  void makeG1();

 private:
  bool isG1AtSeam(int direction) const;

  KVORBSplineNetDef3D& surface_;
  double tolerance_;
};

struct Gk_SplineUtil {
  /// Moves consecutive control points that lie within `tolerance` to twice that distance apart.
  /// The ends of a curve and the poles of a surface stay.
  static KVORBSplineDef2D correctCrvCoincidentVertices(KVORBSplineDef2D curve, double tolerance);
  static KVORBSplineDef3D correctCrvCoincidentVertices(KVORBSplineDef3D curve, double tolerance);
  static KVORBSplineNetDef3D correctSrfCoincidentVertices(KVORBSplineNetDef3D surface,
                                                          double tolerance);
  /// Joins, half way, the clamped end rows of a surface that misses closing by at most `tolerance`.
  static KVORBSplineNetDef3D correctSrfClosure(KVORBSplineNetDef3D surface,
                                               double tolerance = Gk_Def::FuzzSnap);
};

struct Gk_PolygonUtil {
  /// Whether the weights vary along u, and along v.
  static bool checkRationality(const KVORPolygonNetWeight3D& net);
  static bool checkCrossRationality(const KVORPolygonNetWeight3D& net);
};

struct KVORPolynetUtil {
  /// Moves the points at one u index, or at one v index, to their centre.
  static void collapseUPlgn(KVORPolygonNetWeight3D& net, int uIndex);
  static void collapseVPlgn(KVORPolygonNetWeight3D& net, int vIndex);
};
