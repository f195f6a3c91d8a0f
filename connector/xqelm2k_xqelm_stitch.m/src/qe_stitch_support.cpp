/*
 * Answers questions about a source B-rep for the code that builds faces, and prepares faces and
 * edges as sheets need them. Answers are preset before the source is asked, so a source that
 * writes nothing leaves a forward orientation, a domain from 0 to 0 or a null exporter.
 */
#include "qe_stitch_support.h"

#include "kernel/geometry/entities.h"
#include "kernel/topology/edge.h"
#include "kernel/topology/face.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/brep/geometry_exporter.h"

namespace {

bool liesOnSweptSurface(KVORBRepExporter& source, const KVORIdentifier& coedge) {
  KVORIdentifier loop, face, sourceSurface;
  source.GetLoopFromCoedge(coedge, loop);
  source.GetFaceFromLoop(loop, face);
  source.GetFaceSurface(face, sourceSurface);
  KVORSurfaceType type = KVORSurfaceType::Unknown;
  // Without a geometry exporter the type stays Unknown, and the surface does not count as swept.
  if (const auto* geometry = geometryExporterOf(&source))
    geometry->GetSurfaceType(sourceSurface, type);
  return type == KVORSurfaceType::Revolved || type == KVORSurfaceType::Extruded;
}

bool hasCurve(KVORBRepExporter& source, const KVORIdentifier& coedge) {
  KVORIdentifier edge, sourceCurve;
  source.GetEdgeFromCoedge(coedge, edge);
  source.GetEdgeCurve(edge, sourceCurve);
  return sourceCurve.IsValid();
}

}  // namespace

bool verifyTrim(bool condition, int line) {
  return Gk_ErrMgr::verify(condition, "xqelm2k_xqelm_stitch.m/src/qe_trimfacecntl", line);
}

void markAsSheet(FACE& face) {
  face.set_sides(DOUBLE_SIDED);
  face.set_cont(BOTH_OUTSIDE);
}

const KVORGeometryExporter* geometryExporterOf(KVORBRepExporter* source) {
  KVORGeometryExporter* geometry = nullptr;
  if (source) source->GetGeometryExporter(geometry);
  return geometry;
}

Gk_Domain domainOfCoedge(KVORBRepExporter& source, const KVORIdentifier& coedge) {
  KVORBRepExporter::Range ends{};
  source.GetCoedgeDomain(coedge, ends);
  return {ends[0], ends[1]};
}

bool runsWithEdge(KVORBRepExporter& source, const KVORIdentifier& coedge) {
  bool forward = true;
  source.GetCoedgeEdgeOrientation(coedge, forward);
  return forward;
}

bool runsWithPCurve(KVORBRepExporter& source, const KVORIdentifier& coedge) {
  bool forward = true;
  source.GetCoedgePCurveOrientation(coedge, forward);
  return forward;
}

bool runsWithCurve(KVORBRepExporter& source, const KVORIdentifier& coedge,
                   const KVORIdentifier& edge) {
  bool edgeRunsWithCurve = true;
  source.GetEdgeCurveOrientation(edge, edgeRunsWithCurve);
  // Two reversals cancel: a coedge that runs against its edge, on an edge that runs against its
  // curve, runs with the curve.
  return runsWithEdge(source, coedge) == edgeRunsWithCurve;
}

KVORIdentifier usablePCurveOf(KVORBRepExporter& source, const KVORIdentifier& coedge,
                              const surface& on) {
  KVORIdentifier trace;
  source.GetCoedgePCurve(coedge, trace);
  // Without a curve the pcurve is kept even on a swept surface, since nothing else would give the
  // edge its shape.
  const bool misleads = trace.IsValid() && !is_spline(on) && liesOnSweptSurface(source, coedge) &&
                        hasCurve(source, coedge);
  return misleads ? KVORIdentifier() : trace;
}

void limitClosedCurve(EDGE& edge) {
  CURVE* geometry = edge.geometry();
  // A half circle may have an edge range from 0 to pi on a curve from 0 to 2 pi, and is cut down
  // to the edge's range. A full circle on a closed edge stays whole.
  if (!geometry || edge.closed() || !geometry->equation().closed()) return;
  const ZEQinterval range = edge.curve_range();
  if (range != geometry->equation().param_range()) geometry->equation_for_update().limit(range);
}
