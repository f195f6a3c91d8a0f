/*
 * Turns the wire edges and the lone vertices of a source body into wire bodies gathered in a
 * cocoon. For edges, the pairs are registered first, then edge geometry and coedges are built,
 * vertices link those coedges, and wires are collected by following the links. The wires are
 * assembled into one body, which may be split before attributes, layers and callbacks are
 * transferred. Lone vertices take a shorter path, in which each one becomes a body of its own
 * around an edge without a curve.
 */
#include "KVORQelmWireCreator.h"

#include "kernel/edits/make.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"

namespace {

using Source = KVORBRepExporterUtils;

/// Gives `wire` every coedge that can be reached from `first` and is in no wire yet.
void SetWireOfConnectedCoedges(WIRE& wire, COEDGE& first) {
  // Uses its own stack instead of recursion, so a long chain cannot exhaust the call stack.
  // Coedges already in a wire are skipped, which ends the walk on rings: with A and B pointing at
  // each other, A is taken, then B, and the return to A is dropped. Null neighbours are skipped
  // too.
  std::vector<COEDGE*> pending{&first};
  while (!pending.empty()) {
    COEDGE* coedge = pending.back();
    pending.pop_back();
    if (!coedge || coedge->wire()) continue;
    coedge->set_wire(&wire);
    pending.insert(pending.end(), {coedge->next(), coedge->previous()});
  }
}

/// A body for each connected set of the body's edges; none when it has a single edge.
std::vector<BODY*> separateWires(BODY& body) {
  // The edges are collected before the split, while they can still be reached from the body. An
  // empty result means the body was not split and still exists; otherwise it has been deleted and
  // the caller must not use its contents.
  const std::vector<EDGE*> edges = edgesOf(&body);
  std::vector<BODY*> bodies;
  if (edges.size() > 1) api_make_ewires(edges, bodies);
  // Its edges have moved out.
  if (!bodies.empty()) api_del_entity(&body);
  return bodies;
}

}  // namespace

KVORMutex KVORQelmWireCreator::_vertexMutex;

KVORQelmWireCreator::KVORQelmWireCreator(KVORBRepExporter& exporter, Gk_ImportContext& context,
                                         KVORQelmBRepImporter& importer)
    : KVORQelmBRepCreator(exporter, context, importer),
      wireEdges_(*this, exporter),
      wireVertices_(*this, exporter) {}

VERTEX* KVORQelmWireCreator::FindOrCreateVertex(const KVORIdentifier& vertex) {
  if (!vertex.IsValid()) return nullptr;
  // The mutex is static, so it serializes this lookup across all wire creators, not just within
  // one. Finding and creating happen under the same lock, so two threads cannot both miss a vertex
  // and add it twice.
  const KVORMutex::LockGuard_t lock(_vertexMutex);
  return wireVertices_.findOrCreate(vertex);
}

EDGE* KVORQelmWireCreator::FindOrCreateEdge(const KVORIdentifier& edge, bool create) {
  return create ? wireEdges_.findOrCreate(edge) : wireEdges_.find(edge);
}

Qe_CocoonTagHandle KVORQelmWireCreator::CreateWireBodies(const KVORIdentifier& body) {
  const Qe_CocoonTagHandle cocoon = new Qe_CocoonTag();
  KVORIdentifiers edges;
  for (const KVORIdentifier& wire : Source::GetWiresFromBody(GetExporter(), body)) {
    edges.appendAll(Source::GetEdgesFromWire(GetExporter(), wire));
  }
  if (edges.empty()) return cocoon;

  BuildInto(*cocoon, [&] {
    // Every edge is registered before any geometry is built, because the vertices later look up
    // their edges without creating them. An edge registered too late would be left out of the
    // links at its vertices.
    for (const KVORIdentifier& edge : edges) FindOrCreateEdge(edge, true);
    CreateWireGeometry();
    BODY* assembled = AssembleBody(edges);
    ImportAliasAttributes(body, assembled);
    FinishWireBodies(body, *assembled, *cocoon);
  });
  return cocoon;
}

void KVORQelmWireCreator::CreateWireGeometry() {
  {
    const KVORStageScope stage("WireEdge", wireEdges_.count(), 1.0, true);
    int done = 0;
    for (const KVORQelmWEdgePair& edge : wireEdges_) {
      edge.BuildGeometry();
      KVORStartTranslateEntityEvent::Fire("WireEdge", kKVORRepTypeBRep, ++done);
    }
  }
  // Vertices come after all the edges, since linking works on the coedges that the edges'
  // BuildGeometry creates. In the other order there would be nothing to link, and connected edges
  // would fall into separate wires.
  for (const KVORQelmWVertexPair& vertex : wireVertices_) vertex.BuildGeometry();
}

std::vector<WIRE*> KVORQelmWireCreator::CreateWires(const KVORIdentifiers& edges, bool connected) {
  std::vector<WIRE*> wires;
  for (const KVORIdentifier& edge : edges) {
    COEDGE* coedge = FindOrCreateEdge(edge, true)->coedge();
    // An edge without a coedge gets no wire. One whose coedge is already in a wire was reached
    // from an earlier edge, or is listed twice, so it starts no new wire: for connected A and B
    // and a separate C, A starts a wire that takes in B, B is skipped, and C starts the second.
    if (!coedge || coedge->wire()) continue;
    WIRE* wire = wires.emplace_back(new WIRE());
    wire->set_coedge(coedge);
    connected ? SetWireOfConnectedCoedges(*wire, *coedge) : coedge->set_wire(wire);
  }
  return wires;
}

BODY* KVORQelmWireCreator::AssembleBody(const KVORIdentifiers& edges) {
  std::vector<SHELL*> shells;
  // The same option decides how vertices link coedges, so the two must agree: when it is on,
  // coedges point only to themselves and each gets its own wire. Each wire is put in its own
  // shell, and all the shells share one lump.
  for (WIRE* wire : CreateWires(edges, !Qe_OptionDoc::CreateSingleEdgeWires.IsOn())) {
    set_wires(*shells.emplace_back(new SHELL()), {wire});
  }
  auto* lump = new LUMP();
  set_shells(*lump, shells);
  return new BODY(lump);
}

void KVORQelmWireCreator::FinishWireBodies(const KVORIdentifier& source, BODY& assembled,
                                           Qe_CocoonTag& cocoon) {
  const KVORQelmEntityTransfer& transfer = GetTransfer();
  const bool separate = Qe_OptionDoc::CreateSeparateWireBodies.IsOn();
  std::vector<BODY*> bodies;
  if (separate) bodies = separateWires(assembled);
  // Without a split the assembled body is the only result. After one it has been deleted, and from
  // here on it serves only as an address to compare with.
  if (bodies.empty()) bodies = {&assembled};

  // Runs after the split, so the edges and vertices already belong to their final bodies when they
  // are decorated. The source layer is looked up only when layers are transferred at all.
  FinishWireEntities(transfer.TransfersLayers() ? transfer.LayerOf(source) : kNoLayer);

  const Gk_ObsWraper observer = GetImportContext().FetchObserver("WireBody");
  for (BODY* body : bodies) {
    cocoon.insertSolids(tagOf(body));
    // The bodies that took the place of the assembled one carry its aliases as well.
    if (body != &assembled) ImportAliasAttributes(source, body);
    observer.setEntityCallback(source.GetNativeEntity(), body);
    transfer.Attributes(body, source);
    if (!separate) transfer.Material(body, source);
    transfer.Announce(body, source, KVORBRepExporter::KVORBRepTypeBody);
    transfer.Layer(body, source);
  }
}

void KVORQelmWireCreator::FinishWireEntities(int bodyLayer) {
  const KVORQelmEntityTransfer& transfer = GetTransfer();

  const Gk_ObsWraper edgeObserver = GetImportContext().FetchObserver("WireEdge");
  for (const KVORQelmWEdgePair& pair : wireEdges_) {
    const KVORIdentifier& source = pair.GetIdentifier();
    EDGE* edge = pair.GetEntity();
    transfer.Attributes(edge, source);
    transfer.Identity(edge, source, KVORQelmIdentityBit::FacesAndWireEdges);
    transfer.Layer(edge, source, bodyLayer);
    transfer.Announce(edge, source, KVORBRepExporter::KVORBRepTypeEdge);
    edgeObserver.setEntityCallback(source.GetNativeEntity(), edge);
    // Released last, after the transfers and the callback that still refer to this source edge.
    GetExporter().ReleaseGeometryOfTopology(source, KVORReleaseKind::EdgeCurve);
  }

  const Gk_ObsWraper vertexObserver = GetImportContext().FetchObserver("WireVertex");
  for (const KVORQelmWVertexPair& pair : wireVertices_) {
    const KVORIdentifier& source = pair.GetIdentifier();
    VERTEX* vertex = pair.GetEntity();
    transfer.Attributes(vertex, source);
    transfer.Identity(vertex, source, KVORQelmIdentityBit::Vertices);
    transfer.Announce(vertex, source, KVORBRepExporter::KVORBRepTypeVertex);
    GetExporter().ReleaseGeometryOfTopology(source, KVORReleaseKind::VertexPoint);
    transfer.Layer(vertex, source, bodyLayer);
    vertexObserver.setEntityCallback(source.GetNativeEntity(), vertex);
  }
}

Qe_CocoonTagHandle KVORQelmWireCreator::CreateAcornBodies(const KVORIdentifier& body) {
  const Qe_CocoonTagHandle cocoon = new Qe_CocoonTag();
  // An empty cocoon means there is nothing to make under this option, while the missing geometry
  // exporter below gives a null handle, so callers must tell the two apart.
  if (Qe_OptionDoc::PsetToPolyline.IsOn()) return cocoon;
  if (!GetGeometryExporter()) return {};

  BuildInto(*cocoon, [&] {
    for (const KVORIdentifier& acorn : Source::GetAcornsFromBody(GetExporter(), body)) {
      for (const KVORIdentifier& vertex : Source::GetVerticesFromAcorn(GetExporter(), acorn)) {
        CreateAcornBody(vertex, body, *cocoon);
      }
    }
  });
  return cocoon;
}

void KVORQelmWireCreator::CreateAcornBody(const KVORIdentifier& sourceVertex,
                                          const KVORIdentifier& sourceBody, Qe_CocoonTag& cocoon) {
  auto* vertex = new VERTEX(new APOINT(*PositionOf(sourceVertex)));
  // The edge has the same vertex at both ends and no curve, which lets a single point pass through
  // the call that makes wire bodies from edges.
  EDGE* dot = new EDGE(vertex, vertex, nullptr, REVERSED);
  BODY* body = nullptr;
  check_outcome(api_make_ewire({dot}, body));
  cocoon.insertSolids(tagOf(body));

  GetImportContext()
      .FetchObserver("WireVertex")
      .setEntityCallback(sourceVertex.GetNativeEntity(), vertex);
  GetImportContext()
      .FetchObserver("WireBody")
      .setEntityCallback(sourceBody.GetNativeEntity(), body);

  const KVORQelmEntityTransfer& transfer = GetTransfer();
  if (transfer.TransfersAttributes()) {
    transfer.Attributes(vertex, sourceVertex);
    transfer.Attributes(body, sourceBody);
    transfer.Material(body, sourceBody);
    ImportAliasAttributes(sourceVertex, vertex);
    ImportAliasAttributes(sourceBody, body);
  }
  transfer.Announce(vertex, sourceVertex, KVORBRepExporter::KVORBRepTypeVertex);
  transfer.Announce(body, sourceBody, KVORBRepExporter::KVORBRepTypeBody);
  transfer.Identity(vertex, sourceVertex, KVORQelmIdentityBit::Vertices);

  // A body that will give way to its vertex leaves its layer to the vertex.
  ENTITY* survivor =
      Qe_OptionDoc::OutputAcornBodyAsVERTEX.IsOn() ? static_cast<ENTITY*>(vertex) : body;
  // The vertex gets its own layer first and the survivor the body's layer second. With the option
  // on, both calls go to the vertex, the body's layer after its own; with it off, vertex and body
  // each receive the layer of their own source.
  transfer.Layer(vertex, sourceVertex);
  transfer.Layer(survivor, sourceBody);

  transfer.PointSetIdentifiers(body, sourceBody);
  GetExporter().ReleaseGeometryOfTopology(sourceVertex, KVORReleaseKind::VertexPoint);
}
