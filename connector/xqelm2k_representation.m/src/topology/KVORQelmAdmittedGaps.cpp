/*
 * Turns the tolerance that the source states for an edge or a vertex into a gap at the scale of
 * the import, and picks the kind of entity by it. A gap of 0 means precise and gives a plain
 * entity; a larger one gives a tolerant entity that carries the gap.
 */
#include "KVORQelmAdmittedGaps.h"

#include <cmath>

#include "kernel/math/tolerances.h"
#include "kernel/topology/edge.h"
#include "toolkit/base/morph.h"
#include "toolkit/brep/brep_exporter.h"

namespace {

using PrecisionQuery = KVORResult (KVORBRepExporter::*)(const KVORIdentifier&, bool&, double&);

double admittedGap(KVORBRepExporter& source, PrecisionQuery query, const KVORIdentifier& entity,
                   const KVORMorph3D& morph) {
  bool precise = true;
  double tolerance = 0;
  // A query that fails counts as precise.
  if ((source.*query)(entity, precise, tolerance).IsFailure() || precise) return 0;
  // A tolerance of 0.02 under a scale factor of 10 gives a gap of 0.2. A result that is infinite,
  // not a number, or no larger than `ZEQresabs` becomes 0.
  const double gap = tolerance * morph.scaleFactor();
  return std::isfinite(gap) && gap > ZEQresabs ? gap : 0;
}

}  // namespace

double KVORQelmAdmittedEdgeGap(KVORBRepExporter& source, const KVORIdentifier& edge,
                               const KVORMorph3D& morph) {
  return admittedGap(source, &KVORBRepExporter::IsEdgePrecise, edge, morph);
}

double KVORQelmAdmittedVertexGap(KVORBRepExporter& source, const KVORIdentifier& vertex,
                                 const KVORMorph3D& morph) {
  return admittedGap(source, &KVORBRepExporter::IsVertexPrecise, vertex, morph);
}

VERTEX* KVORQelmNewVertex(KVORBRepExporter& source, const KVORIdentifier& vertex,
                          const KVORMorph3D& morph) {
  const double gap = KVORQelmAdmittedVertexGap(source, vertex, morph);
  if (gap <= 0) return new VERTEX();
  auto* tolerant = new TVERTEX();
  tolerant->set_tolerance(gap);
  return tolerant;
}

EDGE* KVORQelmNewEdge(double tolerance, VERTEX* start, VERTEX* end) {
  if (tolerance <= 0) return new EDGE(start, end, nullptr);
  auto* tolerant = new TEDGE(start, end, nullptr);
  tolerant->set_tolerance(tolerance);
  return tolerant;
}
