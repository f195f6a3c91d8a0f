/*
 * Makes the kernel edges of a source body, ties them to their vertices and coedges, and gives them
 * curves. Linking relies on the coedges being there already, as it only looks them up. The curve
 * comes later by one of two roads, the geometry importer or the curve importer, and is then cut
 * down to the edge where it is analytic.
 */
#include "KVORQelmAdmittedGaps.h"
#include "KVORQelmBRepCreator.h"
#include "KVORQelmCurveImporter.h"
#include "KVORQelmGeometryImporter.h"
#include "KVORQelmIntersectionCurve.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_fixpcurve.h"
#include "qe_value_types.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/qelm/option_doc.h"

EDGE* KVORQelmEdgePairBase::MakeEntity(KVORQelmBRepCreator& creator, const KVORIdentifier& source) {
  return KVORQelmNewEdge(creator.AdmittedGapOfEdge(source));
}

// An end without a valid source vertex stays null. `Bound` handles an edge that has neither.
void KVORQelmEdgePairBase::LinkVertices() const {
  KVORIdentifier start;
  exporter_->GetEdgeStartVertex(source_, start);
  VERTEX* startVertex = creator_->FindOrCreateVertex(start);
  KVORIdentifier end;
  exporter_->GetEdgeEndVertex(source_, end);
  VERTEX* endVertex = creator_->FindOrCreateVertex(end);

  entity_->set_start(startVertex);
  entity_->set_end(endVertex);
}

bool KVORQelmEdgePairBase::RunsAlongCurve() const {
  bool forward = true;
  exporter_->GetEdgeCurveOrientation(source_, forward);
  return forward;
}

// On false the edge has been left as it was, without a new curve or sense.
bool KVORQelmEdgePairBase::ConvertCurve() const {
  KVORQelmGeometryImporter* importer = creator_->GetImporter().GetGeometryImporter();
  KVORIdentifier sourceCurve;
  if (exporter_->GetEdgeCurve(source_, sourceCurve).IsFailure() || !importer) return false;

  CURVE* made = nullptr;
  importer->ConvertCurve(sourceCurve, made);
  if (!made) return false;
  entity_->set_geometry(made);
  entity_->set_sense(RunsAlongCurve() ? FORWARD : REVERSED);
  return true;
}

void KVORQelmEdgePairBase::Bound(const Gk_Domain& range) const {
  if (!entity_->geometry()) return;

  // One new vertex serves as both ends and closes the edge. It is told of its edge here, because
  // `LinkVertexEdges` walks only vertices that have a source.
  if (!entity_->start() && !entity_->end()) {
    const double t = RunsAlongCurve() ? range.low() : -range.high();
    auto* vertex = new VERTEX(new APOINT(entity_->geometry()->equation().eval_position(t)));
    entity_->set_start(vertex);
    entity_->set_end(vertex);
    vertex->set_edge(entity_);
  }
  if (range.isFinite()) entity_->set_param_range(Qe_Domain(range).interval());
}

void KVORQelmEdgePair::Link() const {
  LinkVertices();
  LinkCoedges();
}

// Chains the partners into a ring: coedges a, b and c give a to b, b to c and, after the loop, c
// back to a. A coedge that was not built is skipped and its neighbours are joined. One that has no
// partner in the source gets none here, and a lone coedge is not made its own partner.
void KVORQelmEdgePair::LinkCoedges() const {
  COEDGE* previous = nullptr;
  bool previousHasPartner = false;
  for (const KVORIdentifier& source :
       KVORBRepExporterUtils::GetCoedgesFromEdge(*exporter_, source_)) {
    COEDGE* coedge = creator_->FindOrCreateCoedge(source, false);
    if (!coedge) continue;
    if (!entity_->coedge()) entity_->set_coedge(coedge);
    coedge->set_edge(entity_);
    if (previousHasPartner && previous != coedge) previous->set_partner(coedge);

    KVORIdentifier partner;
    exporter_->GetCoedgePartner(source, partner);
    previous = coedge;
    previousHasPartner = partner.IsValid();
  }
  if (previousHasPartner && previous != entity_->coedge()) previous->set_partner(entity_->coedge());
}

namespace {

/// Limits the analytic curve of an open edge to the edge, unless it is that short already.
void limitAnalyticCurve(EDGE& edge) {
  const COEDGE* coedge = edge.coedge();
  if (!edge.geometry() || is_INTCURVE(edge.geometry())) return;
  // An edge whose coedge starts and ends at the same vertex is closed and keeps its whole curve.
  if (!coedge || coedge->start() == coedge->end()) return;

  const ZEQinterval used = edge.curve_range();
  curve& equation = edge.geometry()->equation_for_update();
  const ZEQinterval whole = equation.param_range();
  // A curve over 0 to 10 used from 2 to 5 is limited to 2 to 5; one that spans just 2 to 5 is left
  // alone. Periodic and unbounded curves are limited in any case.
  if (!equation.periodic() && whole.finite() && used >> whole) return;
  equation.limit(used);
}

}  // namespace

void KVORQelmEdgePair::BuildGeometry() const {
  if (!creator_->GetGeometryExporter()) return;

  bool converted = false;
  if (Qe_OptionDoc::UseDefaultGeomImporter.IsOn()) {
    converted = ConvertCurve();
    // Follows the conversion, as the pcurves made earlier are fitted to the edge with its new
    // curve.
    Qe_FixPCurve::FixPCurveOnParametricSurface(entity_);
  } else {
    ImportCurve();
  }
  limitAnalyticCurve(*entity_);
  creator_->ImportAliasAttributes(source_, entity_);
  if (converted && is_INTCURVE(entity_->geometry())) rebuildIntersectionCurve(*entity_);
}

void KVORQelmEdgePair::ImportCurve() const {
  KVORQelmCurveImporter importer(exporter_, source_, entity_,
                                 creator_->GetImportContext().GetMorph(),
                                 /*noG1Fix=*/false);
  importer.Import();
  // Has to follow the import, which yields both the domain and the curve that `Bound` tests for.
  Bound(importer.GetDomain());
}
