/*
 * Builds the edges and vertices of wire bodies and joins them into chains. An edge imports its
 * curve and gets one forward coedge; a vertex takes its position when linked, and later connects
 * the coedges that meet at it. Edges must therefore be built before vertices.
 */
#include "KVORQelmBRepCreator.h"
#include "KVORQelmCurveImporter.h"
#include "kernel/edits/surgery.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/qelm/option_doc.h"

void KVORQelmWEdgePair::Link() const {
  LinkVertices();
  creator_->ImportAliasAttributes(source_, entity_);
}

void KVORQelmWEdgePair::BuildGeometry() const {
  if (!creator_->GetGeometryExporter()) return;
  if (Qe_OptionDoc::UseDefaultGeomImporter.IsOn()) {
    ConvertCurve();
  } else {
    ImportCurve();
  }
  new_coedge(*entity_, FORWARD);
}

void KVORQelmWEdgePair::ImportCurve() const {
  KVORIdentifier sourceCurve;
  exporter_->GetEdgeCurve(source_, sourceCurve);
  KVORBRepExporter::Range ends{};
  exporter_->GetEdgeDomain(source_, ends);

  KVORQelmCurveImporter importer(creator_->GetGeometryExporter(), sourceCurve, entity_,
                                 RunsAlongCurve(), Gk_Domain(ends[0], ends[1]),
                                 creator_->GetImportContext().GetMorph(), /*noG1Fix=*/true);
  importer.Import();
  // The bounds come from the importer after the import, not from the source's range, so they match
  // the curve the edge has now.
  Bound(importer.GetDomain());
}

VERTEX* KVORQelmWVertexPair::MakeEntity(KVORQelmBRepCreator& creator,
                                        const KVORIdentifier& source) {
  return creator.NewVertex(source);
}

void KVORQelmWVertexPair::Link() const {
  const auto position = creator_->PositionOf(source_);
  if (!position) return;
  creator_->ImportAliasAttributes(source_, entity_);
  entity_->set_geometry(new APOINT(*position));
}

namespace {

/// Makes `neighbour` the coedge that lies beyond `coedge` at `vertex`.
void linkAt(const VERTEX& vertex, COEDGE& coedge, COEDGE* neighbour) {
  // Both tests can hold: on a closed edge that starts and ends at this vertex, the neighbour
  // becomes previous as well as next.
  if (coedge.start() == &vertex) coedge.set_previous(neighbour);
  if (coedge.end() == &vertex) coedge.set_next(neighbour);
}

void keepEdgesApart(VERTEX& vertex, const std::vector<EDGE*>& edges) {
  for (EDGE* edge : edges) {
    vertex.add_edge(edge);
    if (COEDGE* coedge = edge->coedge()) {
      coedge->set_next(coedge);
      coedge->set_previous(coedge);
    }
  }
}

void chainEdges(VERTEX& vertex, const std::vector<EDGE*>& edges) {
  COEDGE* previous = nullptr;
  for (EDGE* edge : edges) {
    if (!vertex.edge()) vertex.set_edge(edge);
    COEDGE* coedge = edge->coedge();
    if (!coedge) continue;
    if (previous) linkAt(vertex, *previous, coedge);
    previous = coedge;
  }
  // Links the last coedge back to the vertex's edge, closing the ring. With A, B and C at a new
  // vertex, A gets B, B gets C and C gets A, so each can be reached from A. With A alone, A is
  // linked to itself, which marks a free end.
  if (previous) linkAt(vertex, *previous, vertex.edge()->coedge());
}

}  // namespace

void KVORQelmWVertexPair::BuildGeometry() const {
  std::vector<EDGE*> edges;
  for (const KVORIdentifier& source :
       KVORBRepExporterUtils::GetEdgesFromVertex(*exporter_, source_)) {
    // Looks up without creating, so edges that meet this vertex in the source but were not
    // registered for these wires are ignored.
    if (EDGE* edge = creator_->FindOrCreateEdge(source, false)) edges.push_back(edge);
  }
  if (Qe_OptionDoc::CreateSingleEdgeWires.IsOn()) {
    keepEdgesApart(*entity_, edges);
  } else {
    chainEdges(*entity_, edges);
  }
}
