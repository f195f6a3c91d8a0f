#pragma once

#include <memory>

#include "kernel/geometry/bs_fwd.h"
#include "kernel/geometry/curve.h"
#include "toolkit/base/morph.h"
#include "toolkit/brep/geometry_exporter.h"
#include "toolkit/geometry/bspline_def.h"

class COEDGE;
class EDGE;
class FACE;
class KVORBRepExporter;
class intcurve;
class surface;

/// Turns one curve of a source into a kernel curve, which keeps the source's direction and
/// parameters. An owner edge receives a copy of it, and is reversed if it runs against the curve.
class KVORQelmCurveImporter {
 public:
  /// A free curve. With `limitFreeCurve` it is limited to `range`.
  KVORQelmCurveImporter(const KVORGeometryExporter* exporter, const KVORIdentifier& source,
                        const Gk_Domain& range, double tolerance, const KVORMorph3D& morph,
                        bool noG1Fix, bool limitFreeCurve);
  /// The curve of `owner`; `range` runs in the edge's direction.
  KVORQelmCurveImporter(const KVORGeometryExporter* exporter, const KVORIdentifier& source,
                        EDGE* owner, bool sameSense, const Gk_Domain& range,
                        const KVORMorph3D& morph, bool noG1Fix);
  /// The curve, range, orientation and precision of a source edge, for `owner`.
  KVORQelmCurveImporter(KVORBRepExporter* exporter, const KVORIdentifier& sourceEdge, EDGE* owner,
                        const KVORMorph3D& morph, bool noG1Fix);
  virtual ~KVORQelmCurveImporter();

  /// Fails only without an exporter: whether a curve was made shows in `GetCurve`.
  KVORResult Import();
  /// Moves a reversal from the parameter map onto the owner edge.
  virtual void ReverseIfNeeded();

  /// Owned by the importer; null when nothing was made.
  curve* GetCurve() const { return curve_.get(); }
  Gk_Domain GetDomain() const { return range_; }
  /// The source's parameterisation; the identity once a B-spline has taken it into its knots.
  Gk_LinMap GetParamMap() const { return map_; }
  /// False once a reversal has been taken off the parameter map.
  bool GetSense() const { return sense_; }

  enum class IntCurveResult { KernelError = -1, Made = 0, NotMade = 1 };
  /// An intcurve on `bs` that carries the surfaces and their 2-D curves, any of which may be null,
  /// ordered so that the cross product of their normals runs along it. The B-splines are copied.
  /// None is made where the surfaces are nearly tangent, or unless `CreateIntCurve` is on.
  static IntCurveResult MakeIntCurve(bs3_curve bs, double fitTolerance, const surface* surface1,
                                     const surface* surface2, bs2_curve pcurve1, bs2_curve pcurve2,
                                     intcurve& made);

 private:
  bool IsLeftToIntersection() const;
  void ImportLine();
  void ImportEllipse(bool isCircle);
  void ConvertAwkwardEllipse();
  void NumberIntersectionEdge() const;
  void AttachAnalyticCurve() const;
  void SetEdgeGeometry() const;
  /// Gives a source edge's range to the owner before pcurves are fitted to it: the range between
  /// its vertices may lie in another period.
  void SetEdgeRange() const;
  /// The range in the curve's parameter, where `range_` is in the edge's.
  ZEQinterval CurveRange() const;
  static bool Verify(bool condition, int line);

  KVORResult ImportBSpline();
  KVORResult ImportExactBSpline(KVORBSplineDef3D definition);
  KVORResult ImportBSplineOnEdge(KVORBSplineDef3D definition, bool mayRepeat);
  /// Makes the curve and puts it on the owner edge. `definition` takes the parameter map.
  bool MakeAndAttachBSpline(KVORBSplineDef3D& definition);
  void MakeBs3Curve(KVORBSplineDef3D& definition);
  void FixCoincidentControlPoints(const KVORBSplineDef3D& definition);
  bool NeedsClosedControlPolygon(const KVORBSplineDef3D& definition) const;
  void SnapVerticesOfClosedEdge() const;
  void FixComplementRange() const;
  void AddVertexToOpenEdge() const;
  /// Gives the curve the surfaces and pcurves of the edge's faces. False when it has no extent.
  bool RebuildOnFaces(bool periodic);
  bool AddPCurveFromIntCurve(COEDGE* coedge, const FACE* face) const;

  const KVORGeometryExporter* exporter_ = nullptr;
  KVORIdentifier source_;
  std::unique_ptr<curve> curve_;
  EDGE* owner_ = nullptr;
  bool sameSense_ = true;
  Gk_Domain range_;
  double tolerance_ = ZEQresfit;
  KVORMorph3D morph_;
  Gk_LinMap map_;
  bool sense_ = true;
  bool noG1Fix_ = false;
  bool limitFreeCurve_ = false;
  bool rangeIsTheEdges_ = false;
  bool precise_ = true;
  KVOR3DCurveType kind_ = KVOR3DCurveType::Unknown;
};
