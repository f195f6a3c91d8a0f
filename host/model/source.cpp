#include "model/source.h"

namespace model {
namespace {

using Id = KVORIdentifier;
using Types = KVORBRepExporter;
using Node = Topology::Node;
using Nodes = Topology::Nodes;
using BodyNode = Topology::BodyNode;

constexpr int kPreferPCurves = 1, kPreferCurves = 2;

template <class Kind = Node>
const Kind* nodeOf(const Id& id, std::string_view type) {
  const auto* node = static_cast<const Node*>(id.GetNativeEntity());
  return id.GetType() == type ? static_cast<const Kind*>(node) : nullptr;
}
auto shellOf(const Id& id) { return nodeOf(id, Types::KVORBRepTypeShell); }
auto faceOf(const Id& id) { return nodeOf<Topology::FaceNode>(id, Types::KVORBRepTypeFace); }
auto loopOf(const Id& id) { return nodeOf<Topology::LoopNode>(id, Types::KVORBRepTypeLoop); }
auto coedgeOf(const Id& id) { return nodeOf<Topology::CoedgeNode>(id, Types::KVORBRepTypeCoedge); }
auto edgeOf(const Id& id) { return nodeOf<Topology::EdgeNode>(id, Types::KVORBRepTypeEdge); }
auto vertexOf(const Id& id) { return nodeOf<Topology::VertexNode>(id, Types::KVORBRepTypeVertex); }

const Nodes* listOf(const Id& id, std::string_view type) {
  const Node* node = nodeOf(id, type);
  return node ? &node->children : nullptr;
}

const Nodes* listOf(const Id& id, Nodes BodyNode::*list) {
  const auto* body = nodeOf<BodyNode>(id, Types::KVORBRepTypeBody);
  return body ? &(body->*list) : nullptr;
}

KVORResult give(const Node* node, Id& id) {
  if (node) id = node->id();
  return kvorResultOf(node);
}

KVORResult countOf(const Nodes* nodes, int& count) {
  if (nodes) count = static_cast<int>(nodes->size());
  return kvorResultOf(nodes);
}

KVORResult pick(const Nodes* nodes, int index, Id& id) {
  return give(nodes && index >= 0 && index < std::ssize(*nodes) ? (*nodes)[index] : nullptr, id);
}

template <class Record>
KVORResult giveGeometry(const std::vector<Record>& records, int index, Id& id) {
  if (index != kNone) id = GeometrySource::idOf(records[index]);
  return kvorResultOf(index != kNone);
}

template <class Record>
KVORResult giveSize(const std::vector<Record>& records, int& count) {
  count = static_cast<int>(records.size());
  return KVOR_RESULT_SUCCESS;
}

template <class Record>
KVORResult giveFree(const std::vector<Record>& records, int index, Id& id) {
  return giveGeometry(records, index >= 0 && index < std::ssize(records) ? index : kNone, id);
}

KVORResult givePrecision(const auto* node, bool& precise, double& tolerance) {
  if (!node) return KVOR_RESULT_FAILURE;
  tolerance = node->record->tolerance;
  precise = tolerance == 0;
  return KVOR_RESULT_SUCCESS;
}

}  // namespace

SourceDocument::SourceDocument(Model model)
    : KVORDocument("Model", "XModel"), model_(std::move(model)), topology_(model_) {
  SetUnit(model_.unit);
}

KVORExportRepresentationHandle SourceDocument::GetExportRep(KVORRepType type) {
  if (type == kKVORRepTypeBRep) return kvorMakeHandle<BRepSource>(*this);
  return KVORDocument::GetExportRep(type);
}

KVORResult BRepSource::GetGeometryExporter(KVORGeometryExporter*& geometry) {
  geometry = source_.geometry.get();
  return kvorResultOf(geometry);
}

KVORResult BRepSource::GetAttributeExporter(KVORAttributeExporter*& attributes) {
  if (source_.attributes) attributes = source_.attributes;
  return kvorResultOf(source_.attributes);
}

KVORResult BRepSource::GetNumberOfBodies(int& count) {
  return countOf(&topology().bodies(), count);
}

KVORResult BRepSource::GetBodyAt(int index, Id& body) {
  return pick(&topology().bodies(), index, body);
}

KVORResult BRepSource::GetNumberOfFreeSurfaces(int& count) {
  return giveSize(topology().freeSurfaces(), count);
}

KVORResult BRepSource::GetFreeSurfaceAt(int index, Id& surface) {
  const auto& nodes = topology().freeSurfaces();
  if (index < 0 || index >= std::ssize(nodes) || !nodes[index]) return KVOR_RESULT_FAILURE;
  surface = GeometrySource::idOf(*nodes[index]);
  return KVOR_RESULT_SUCCESS;
}

KVORResult BRepSource::GetNumberOfFreeCurves(int& count) {
  return giveSize(source_.model().freeCurves, count);
}

KVORResult BRepSource::GetFreeCurveAt(int index, Id& curve) {
  return giveFree(source_.model().freeCurves, index, curve);
}

KVORResult BRepSource::GetNumberOfFreePoints(int& count) {
  return giveSize(source_.model().freePoints, count);
}

KVORResult BRepSource::GetFreePointAt(int index, Id& point) {
  return giveFree(source_.model().freePoints, index, point);
}

KVORResult BRepSource::GetNumberOfLumpsFromBody(const Id& body, int& count) {
  return countOf(listOf(body, KVORBRepTypeBody), count);
}

KVORResult BRepSource::GetLumpFromBodyAt(const Id& body, int index, Id& lump) {
  return pick(listOf(body, KVORBRepTypeBody), index, lump);
}

KVORResult BRepSource::GetNumberOfShellsFromBody(const Id& body, int& count) {
  return countOf(listOf(body, &BodyNode::sheets), count);
}

KVORResult BRepSource::GetShellFromBodyAt(const Id& body, int index, Id& shell) {
  return pick(listOf(body, &BodyNode::sheets), index, shell);
}

KVORResult BRepSource::GetNumberOfWiresFromBody(const Id& body, int& count) {
  return countOf(listOf(body, &BodyNode::wires), count);
}

KVORResult BRepSource::GetWireFromBodyAt(const Id& body, int index, Id& wire) {
  return pick(listOf(body, &BodyNode::wires), index, wire);
}

KVORResult BRepSource::GetNumberOfAcornsFromBody(const Id& body, int& count) {
  return countOf(listOf(body, &BodyNode::acorns), count);
}

KVORResult BRepSource::GetAcornFromBodyAt(const Id& body, int index, Id& acorn) {
  return pick(listOf(body, &BodyNode::acorns), index, acorn);
}

KVORResult BRepSource::GetNumberOfVolumesFromLump(const Id& lump, int& count) {
  return countOf(listOf(lump, KVORBRepTypeLump), count);
}

KVORResult BRepSource::GetVolumeFromLumpAt(const Id& lump, int index, Id& volume) {
  return pick(listOf(lump, KVORBRepTypeLump), index, volume);
}

KVORResult BRepSource::GetNumberOfShellsFromVolume(const Id& volume, int& count) {
  return countOf(listOf(volume, KVORBRepTypeVolume), count);
}

KVORResult BRepSource::GetShellFromVolumeAt(const Id& volume, int index, Id& shell) {
  return pick(listOf(volume, KVORBRepTypeVolume), index, shell);
}

KVORResult BRepSource::GetNumberOfFacesFromShell(const Id& shell, int& count) {
  return countOf(listOf(shell, KVORBRepTypeShell), count);
}

KVORResult BRepSource::GetFaceFromShellAt(const Id& shell, int index, Id& face) {
  return pick(listOf(shell, KVORBRepTypeShell), index, face);
}

KVORResult BRepSource::GetNumberOfEdgesFromWire(const Id& wire, int& count) {
  return countOf(listOf(wire, KVORBRepTypeWire), count);
}

KVORResult BRepSource::GetEdgeFromWireAt(const Id& wire, int index, Id& edge) {
  return pick(listOf(wire, KVORBRepTypeWire), index, edge);
}

KVORResult BRepSource::GetNumberOfVerticesFromAcorn(const Id& acorn, int& count) {
  return countOf(listOf(acorn, KVORBRepTypeWire), count);
}

KVORResult BRepSource::GetVertexFromAcornAt(const Id& acorn, int index, Id& vertex) {
  return pick(listOf(acorn, KVORBRepTypeWire), index, vertex);
}

KVORResult BRepSource::GetNumberOfLoopsFromFace(const Id& face, int& count) {
  return countOf(listOf(face, KVORBRepTypeFace), count);
}

KVORResult BRepSource::GetLoopFromFaceAt(const Id& face, int index, Id& loop) {
  return pick(listOf(face, KVORBRepTypeFace), index, loop);
}

KVORResult BRepSource::GetNumberOfCoedgesFromLoop(const Id& loop, int& count) {
  return countOf(listOf(loop, KVORBRepTypeLoop), count);
}

KVORResult BRepSource::GetCoedgeFromLoopAt(const Id& loop, int index, Id& coedge) {
  return pick(listOf(loop, KVORBRepTypeLoop), index, coedge);
}

KVORResult BRepSource::GetNumberOfCoedgesFromEdge(const Id& edge, int& count) {
  return countOf(listOf(edge, KVORBRepTypeEdge), count);
}

KVORResult BRepSource::GetCoedgeFromEdgeAt(const Id& edge, int index, Id& coedge) {
  return pick(listOf(edge, KVORBRepTypeEdge), index, coedge);
}

KVORResult BRepSource::GetNumberOfEdgesFromVertex(const Id& vertex, int& count) {
  return countOf(listOf(vertex, KVORBRepTypeVertex), count);
}

KVORResult BRepSource::GetEdgeFromVertexAt(const Id& vertex, int index, Id& edge) {
  return pick(listOf(vertex, KVORBRepTypeVertex), index, edge);
}

KVORResult BRepSource::IsShellOpen(const Id& shell, bool& open) {
  const auto* node = shellOf(shell);
  if (node) open = node->parent->type == KVORBRepTypeBody;
  return kvorResultOf(node);
}

KVORResult BRepSource::IsShellOuter(const Id& shell, bool& outer) {
  const auto* node = shellOf(shell);
  if (node)
    outer = node->parent->type == KVORBRepTypeBody || node->parent->children.front() == node;
  return kvorResultOf(node);
}

KVORResult BRepSource::GetFaceShellOrientation(const Id& face, bool& forward) {
  const auto* node = faceOf(face);
  if (node) forward = true;
  return kvorResultOf(node);
}

KVORResult BRepSource::GetFaceSurfaceOrientation(const Id& face, bool& forward) {
  const auto* node = faceOf(face);
  if (node) forward = node->record->forward;
  return kvorResultOf(node);
}

KVORResult BRepSource::GetFaceSurface(const Id& face, Id& surface) {
  const auto* node = faceOf(face);
  if (!node || !node->surface) return KVOR_RESULT_FAILURE;
  surface = GeometrySource::idOf(*node->surface);
  return KVOR_RESULT_SUCCESS;
}

KVORResult BRepSource::GetFaceSpan(const Id& face, Range& u, Range& v) {
  const auto* node = faceOf(face);
  if (!node) return KVOR_RESULT_FAILURE;
  u = {node->record->u.low, node->record->u.high};
  v = {node->record->v.low, node->record->v.high};
  return KVOR_RESULT_SUCCESS;
}

KVORResult BRepSource::GetEdgeGeometryPreferenceFromFace(const Id& face, int& preference) {
  const auto* node = faceOf(face);
  if (node) preference = source_.prefersPCurves ? kPreferPCurves : kPreferCurves;
  return kvorResultOf(node);
}

KVORResult BRepSource::IsLoopDegenerate(const Id& loop, bool& degenerate) {
  const auto* node = loopOf(loop);
  if (node) degenerate = node->children.empty();
  return kvorResultOf(node);
}

KVORResult BRepSource::GetFaceFromLoop(const Id& loop, Id& face) {
  const auto* node = loopOf(loop);
  return give(node ? node->parent : nullptr, face);
}

KVORResult BRepSource::GetVertexFromDegenerateLoop(const Id& loop, Id& vertex) {
  const auto* node = loopOf(loop);
  return give(node ? node->apex : nullptr, vertex);
}

KVORResult BRepSource::GetCoedgeEdgeOrientation(const Id& coedge, bool& forward) {
  const auto* node = coedgeOf(coedge);
  if (node) forward = node->record->forward;
  return kvorResultOf(node);
}

KVORResult BRepSource::GetEdgeFromCoedge(const Id& coedge, Id& edge) {
  const auto* node = coedgeOf(coedge);
  return give(node ? topology().edge(node->record->edge) : nullptr, edge);
}

KVORResult BRepSource::GetLoopFromCoedge(const Id& coedge, Id& loop) {
  const auto* node = coedgeOf(coedge);
  return give(node ? node->parent : nullptr, loop);
}

KVORResult BRepSource::GetCoedgePartner(const Id& coedge, Id& partner) {
  const auto* node = coedgeOf(coedge);
  return give(node ? node->partner : nullptr, partner);
}

KVORResult BRepSource::GetCoedgePCurve(const Id& coedge, Id& pcurve) {
  const auto* node = coedgeOf(coedge);
  return giveGeometry(source_.model().pcurves, node ? node->record->pcurve : kNone, pcurve);
}

KVORResult BRepSource::GetCoedgePCurveOrientation(const Id& coedge, bool& forward) {
  return BRepSource::GetCoedgeEdgeOrientation(coedge, forward);
}

KVORResult BRepSource::GetCoedgeDomain(const Id& coedge, Range& domain) {
  const auto* node = coedgeOf(coedge);
  const auto* edge = node ? topology().edge(node->record->edge) : nullptr;
  if (!edge) return KVOR_RESULT_FAILURE;
  const auto [low, high] = edge->record->range;
  domain = node->record->forward ? Range{low, high} : Range{-high, -low};
  return KVOR_RESULT_SUCCESS;
}

KVORResult BRepSource::GetEdgeStartVertex(const Id& edge, Id& vertex) {
  const auto* node = edgeOf(edge);
  return give(node ? topology().vertex(node->record->start) : nullptr, vertex);
}

KVORResult BRepSource::GetEdgeEndVertex(const Id& edge, Id& vertex) {
  const auto* node = edgeOf(edge);
  return give(node ? topology().vertex(node->record->end) : nullptr, vertex);
}

KVORResult BRepSource::GetEdgeDomain(const Id& edge, Range& domain) {
  const auto* node = edgeOf(edge);
  if (node) domain = {node->record->range.low, node->record->range.high};
  return kvorResultOf(node);
}

KVORResult BRepSource::GetEdgeCurve(const Id& edge, Id& curve) {
  const auto* node = edgeOf(edge);
  return giveGeometry(source_.model().curves, node ? node->record->curve : kNone, curve);
}

KVORResult BRepSource::GetEdgeCurveOrientation(const Id& edge, bool& forward) {
  const auto* node = edgeOf(edge);
  if (node) forward = true;
  return kvorResultOf(node);
}

KVORResult BRepSource::GetVertexPoint(const Id& vertex, Id& point) {
  const auto* node = vertexOf(vertex);
  if (node) point = GeometrySource::idOf(node->record->point);
  return kvorResultOf(node);
}

KVORResult BRepSource::IsVertexPrecise(const Id& vertex, bool& precise, double& tolerance) {
  return givePrecision(vertexOf(vertex), precise, tolerance);
}

KVORResult BRepSource::IsEdgePrecise(const Id& edge, bool& precise, double& tolerance) {
  return givePrecision(edgeOf(edge), precise, tolerance);
}

}  // namespace model
