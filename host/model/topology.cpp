/*
 * Turns a model's records into a graph of nodes that link to each other by address. Vertex and
 * edge nodes come first, one for each record, because wires, acorns and coedges refer to them by
 * index. Each body is then walked from the top down, and partners are linked last, when the edges
 * have all their coedges. The vertex and edge vectors must not grow after that first step; the
 * other nodes live in deques, where appending leaves existing elements in place.
 */
#include "model/topology.h"

#include <algorithm>

#include "toolkit/brep/brep_exporter.h"

namespace model {
namespace {

using Types = KVORBRepExporter;

/// Offsets of offsets nest no deeper than a kernel file lets geometry nest.
constexpr int kMaxOffsetNesting = 16;

template <class NodeKind>
NodeKind& add(std::deque<NodeKind>& store, std::string_view type, const Topology::Node* parent,
              Topology::Nodes& siblings) {
  NodeKind& node = store.emplace_back();
  node.type = type;
  node.parent = parent;
  siblings.push_back(&node);
  return node;
}

// Keeps the order of the records, so an index into the records is also an index into the nodes. It
// takes the records by reference, since each node stores the address of its own.
template <class NodeKind, class Record>
std::vector<NodeKind> nodesOf(const std::vector<Record>& records, std::string_view type) {
  std::vector<NodeKind> nodes(records.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].type = type;
    nodes[i].record = &records[i];
  }
  return nodes;
}

}  // namespace

Topology::Topology(const Model& model)
    : model_(model),
      vertices_(nodesOf<VertexNode>(model.vertices, Types::KVORBRepTypeVertex)),
      edges_(nodesOf<EdgeNode>(model.edges, Types::KVORBRepTypeEdge)) {
  addEdges();
  for (const Body& body : model.bodies) addBody(body);
  linkPartners();
  // `addSurface` takes the parameter ranges from a face, so a free surface goes in with a
  // temporary one that carries its `u` and `v`.
  for (const auto& [surface, u, v] : model.freeSurfaces) {
    freeSurfaces_.push_back(addSurface(surface, {surface, true, u, v, {}}));
  }
}

void Topology::addEdges() {
  for (const EdgeNode& edge : edges_) {
    const int start = edge.record->start, end = edge.record->end;
    if (start != kNone) vertices_[start].children.push_back(&edge);
    // A closed edge is listed once: with start 3 and end 3, vertex 3 gets it from the line above
    // only.
    if (end != kNone && end != start) vertices_[end].children.push_back(&edge);
  }
}

void Topology::addBody(const Body& body) {
  BodyNode& node = add(bodies_, Types::KVORBRepTypeBody, nullptr, roots_);
  for (const Lump& lump : body.lumps) {
    Node& lumpNode = add(groups_, Types::KVORBRepTypeLump, &node, node.children);
    Node& volume = add(groups_, Types::KVORBRepTypeVolume, &lumpNode, lumpNode.children);
    for (const Shell& shell : lump.shells) addShell(shell, volume, volume.children);
  }
  for (const Shell& sheet : body.sheets) addShell(sheet, node, node.sheets);
  for (const auto& edges : body.wires) {
    Node& wire = add(groups_, Types::KVORBRepTypeWire, &node, node.wires);
    // Edge nodes are shared, so the wire only points at them and their `parent` stays null. Each
    // index must name a record, as `kNone` would put a null among the children.
    for (int index : edges) wire.children.push_back(edge(index));
  }
  for (int index : body.acorns) {
    add(groups_, Types::KVORBRepTypeWire, &node, node.acorns).children.push_back(vertex(index));
  }
}

void Topology::addShell(const Shell& shell, const Node& parent, Nodes& siblings) {
  Node& node = add(groups_, Types::KVORBRepTypeShell, &parent, siblings);
  // The loop variables here and in `addLoop` must be references, because the nodes keep the
  // records' addresses.
  for (const Face& face : shell.faces) {
    FaceNode& faceNode = add(faces_, Types::KVORBRepTypeFace, &node, node.children);
    faceNode.record = &face;
    faceNode.surface = addSurface(face.surface, face);
    for (const Loop& loop : face.loops) addLoop(loop, faceNode);
  }
}

void Topology::addLoop(const Loop& loop, Node& face) {
  LoopNode& node = add(loops_, Types::KVORBRepTypeLoop, &face, face.children);
  node.apex = vertex(loop.apex);
  for (const Coedge& coedge : loop.coedges) {
    CoedgeNode& coedgeNode = add(coedges_, Types::KVORBRepTypeCoedge, &node, node.children);
    coedgeNode.record = &coedge;
    if (coedge.edge != kNone) edges_[coedge.edge].children.push_back(&coedgeNode);
  }
}

// Makes a ring of each edge's coedges, in which the partner is the next one round. Coedges a, b, c
// get b, c, a; two are each other's partner; one alone keeps null and does not become its own.
void Topology::linkPartners() {
  for (CoedgeNode& coedge : coedges_) {
    if (coedge.record->edge == kNone) continue;
    const Nodes& ring = edge(coedge.record->edge)->children;
    const auto next = std::ranges::find(ring, &coedge) + 1;
    if (ring.size() > 1) coedge.partner = next == ring.end() ? ring.front() : *next;
  }
}

// Adds the base before the offset that needs its address. Each call makes new nodes, so two faces
// on one surface get a node each, with their own ranges. A surface that is an offset of itself
// gives 18 nodes, for depths 0 to 17, and the deepest has a null base.
const GeometrySource::SurfaceNode* Topology::addSurface(int surface, const Face& face, int depth) {
  // A chain of offsets that goes round has no end: it is cut one level below the deepest that a
  // reader may accept, which shows it to be too deep.
  if (surface == kNone || depth > kMaxOffsetNesting + 1) return nullptr;
  const Surface& record = model_.surfaces[surface];
  const auto* offset = std::get_if<Offset>(&record);
  const auto* base = offset ? addSurface(offset->surface, face, depth + 1) : nullptr;
  return &surfaces_.emplace_back(
      GeometrySource::SurfaceNode{{&model_, &record, face.u, face.v}, base});
}

}  // namespace model
