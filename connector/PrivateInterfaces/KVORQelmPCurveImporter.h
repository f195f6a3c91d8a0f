#pragma once

#include "kernel/geometry/bs_fwd.h"
#include "toolkit/brep/geometry_exporter.h"
#include "toolkit/geometry/bspline_def.h"

class COEDGE;
class surface;

/// Turns one pcurve of a source into a 2-D B-spline in a kernel surface's parameters.
class KVORQelmPCurveImporter {
 public:
  /// `surfaceMap` is the surface importer's, from the source's (u, v) to the kernel's.
  KVORQelmPCurveImporter(const KVORGeometryExporter* exporter, const KVORIdentifier& source,
                         const Gk_BiLinMap& surfaceMap);
  /// `coedge` receives the pcurve, which is reversed unless `sense`.
  KVORQelmPCurveImporter(const KVORGeometryExporter* exporter, const KVORIdentifier& source,
                         COEDGE* coedge, const Gk_BiLinMap& surfaceMap, bool sense);
  KVORQelmPCurveImporter(const KVORQelmPCurveImporter&) = delete;
  KVORQelmPCurveImporter& operator=(const KVORQelmPCurveImporter&) = delete;
  ~KVORQelmPCurveImporter();

  /// Fails without an exporter and for a pcurve that is no NURBS: whether a curve was made shows
  /// in `GetBs2Curve`. `on` may be null.
  KVORResult Import(const surface* on);

  /// Null when nothing was made. The importer owns it until it is taken.
  bs2_curve GetBs2Curve() const { return curve_; }
  bs2_curve TakeBs2Curve() { return std::exchange(curve_, nullptr); }

 private:
  KVORResult BuildFromNurbs(const surface* on);
  void BuildBs2Curve(KVORBSpline2D spline);

  const KVORGeometryExporter* exporter_;
  KVORIdentifier source_;
  COEDGE* coedge_;
  Gk_BiLinMap surfaceMap_;
  bool sense_;
  bs2_curve curve_ = nullptr;
  Gk_LinMap map_;
};
