/*
 * Turns a source's 2D NURBS curve into a kernel parameter curve and, when a coedge was given,
 * hangs it on that coedge. Import gathers the curve's parameter map and passes only NURBS sources
 * on to BuildFromNurbs, which reads the data and has BuildBs2Curve make curve_. On a surface
 * recorded as an offset by the surface importer, the curve is remapped before it is attached.
 */
#include "KVORQelmPCurveImporter.h"

#include "KVORQelmSourceData.h"
#include "KVORQelmSurfaceImporter.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/edge.h"
#include "kernel/topology/face.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/geometry/spline_util.h"
#include "toolkit/qelm/surface_utils.h"

namespace {
constexpr char kSource[] = "xqelm2k_representation.m/src/KVORQelmPCurveImporter";
}

KVORQelmPCurveImporter::KVORQelmPCurveImporter(const KVORGeometryExporter* exporter,
                                               const KVORIdentifier& source,
                                               const Gk_BiLinMap& surfaceMap)
    : KVORQelmPCurveImporter(exporter, source, nullptr, surfaceMap, true) {}

KVORQelmPCurveImporter::KVORQelmPCurveImporter(const KVORGeometryExporter* exporter,
                                               const KVORIdentifier& source, COEDGE* coedge,
                                               const Gk_BiLinMap& surfaceMap, bool sense)
    : exporter_(exporter),
      source_(source),
      coedge_(coedge),
      surfaceMap_(surfaceMap),
      sense_(sense) {}

KVORQelmPCurveImporter::~KVORQelmPCurveImporter() { bs2_curve_delete(curve_); }

KVORResult KVORQelmPCurveImporter::Import(const surface* on) {
  if (!exporter_) return KVOR_RESULT_FAILURE;
  Gk_LinMap parameterization;
  exporter_->GetPCurveParameterization(source_, parameterization);
  // Must come before the build, which uses map_ up.
  map_.compose(parameterization);

  auto type = KVOR2DCurveType::Unknown;
  exporter_->GetPCurveType(source_, type);
  if (type != KVOR2DCurveType::Nurbs) return KVOR_RESULT_FAILURE;
  BuildFromNurbs(on);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmPCurveImporter::BuildFromNurbs(const surface* on) {
  KVORNurbsPCurveData data;
  if (const KVORResult read = exporter_->GetNurbsPCurveData(source_, data); read.IsFailure())
    return read;
  BuildBs2Curve(
      Gk_SplineUtil::correctCrvCoincidentVertices(KVORBSplineDef2D(data), ZEQresabs / 10));
  if (!curve_) return KVOR_RESULT_FAILURE;

  if (KVORQelmSurfaceImporter::FindOffsetBase(on)) {
    // onBase owns the old curve until the remap has read it; curve_ then holds the new one.
    const bs2_curve_ptr onBase(TakeBs2Curve());
    curve_ = KVORQelmSurfaceUtils::RemapBS2CurveOnOffsetSurface(*on, onBase.get());
  }
  if (!coedge_) return KVOR_RESULT_SUCCESS;

  const FACE* face = coedge_->face();
  if (!face || !face->geometry()) return KVOR_RESULT_FAILURE;
  // The PCURVE gets its own copy, since the destructor deletes curve_.
  if (curve_)
    coedge_->set_geometry(
        new PCURVE(pcurve(bs2_curve_copy(curve_), ZEQresfit, face->geometry()->equation())));
  return KVOR_RESULT_SUCCESS;
}

void KVORQelmPCurveImporter::BuildBs2Curve(KVORBSpline2D spline) {
  // Taking the map out of the member keeps a second build from applying it again.
  const Gk_LinMap map = std::exchange(map_, {});
  if (!isInvertible(map)) return;
  spline.apply(map);
  // Against the sense the parameter is negated: a curve over 2 to 5 then runs over -5 to -2.
  if (!sense_) spline.apply({-1, 0});

  // Unclamped ends are only reported: the kernel clamps them as it makes the curve.
  Gk_ErrMgr::verify(spline.isClampedEnds(), kSource, 187);
  if (!Gk_ErrMgr::verify(spline.size() >= 2, kSource, 200)) return;

  std::vector<ZEQpar_pos> points;
  points.reserve(spline.size());
  // surfaceMap_ moves the points within the surface's parameters; the maps above changed only the
  // curve's own parameter.
  for (const KVORWeightPoint2D& point : spline.polygon())
    points.push_back(Qe_Pt2(surfaceMap_.apply(point.coords)));
  // An empty list of weights stands for a non-rational curve.
  const auto weights = spline.isRational() ? weightsOf(spline.polygon()) : std::vector<double>();
  // Deleted only now, so that a refused spline leaves the earlier curve in place.
  bs2_curve_delete(curve_);
  curve_ = bs2_curve_from_ctrlpts(
      spline.degree(), points, weights, spline.partition().knotList(),
      spline.isPeriodic() ? bspline::Form::Periodic : bspline::Form::Open, ZEQresabs, ZEQresnor);
}
