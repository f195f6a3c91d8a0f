#pragma once

#include <deque>
#include <string_view>

#include "model/geometry_source.h"

namespace model {

/// A model's topology with the links that its records leave implicit. Identifiers point at these
/// nodes. The model must outlive it unchanged.
class Topology {
 public:
  struct Node;
  using Nodes = std::vector<const Node*>;

  struct Node {
    std::string_view type;
    const Node* parent = nullptr;
    /// What it holds; an edge's coedges; a vertex's edges.
    Nodes children;

    KVORIdentifier id() const { return KVORIdentifier(this, type, nullptr, "model"); }
  };
  struct VertexNode : Node {
    const Vertex* record = nullptr;
  };
  struct EdgeNode : Node {
    const Edge* record = nullptr;
  };
  struct CoedgeNode : Node {
    const Coedge* record = nullptr;
    const Node* partner = nullptr;
  };
  struct LoopNode : Node {
    const Node* apex = nullptr;
  };
  struct FaceNode : Node {
    const Face* record = nullptr;
    const GeometrySource::SurfaceNode* surface = nullptr;
  };
  /// Its children are its lumps, each of which holds one volume.
  struct BodyNode : Node {
    Nodes sheets, wires, acorns;
  };

  explicit Topology(const Model& model);
  Topology(const Topology&) = delete;
  Topology& operator=(const Topology&) = delete;

  const Nodes& bodies() const { return roots_; }
  /// Null for `kNone`.
  const Node* vertex(int index) const { return index == kNone ? nullptr : &vertices_[index]; }
  const EdgeNode* edge(int index) const { return index == kNone ? nullptr : &edges_[index]; }
  /// The faces of all bodies, in the model's order.
  const std::deque<FaceNode>& faces() const { return faces_; }
  const std::vector<const GeometrySource::SurfaceNode*>& freeSurfaces() const {
    return freeSurfaces_;
  }

 private:
  void addEdges();
  void addBody(const Body& body);
  void addShell(const Shell& shell, const Node& parent, Nodes& siblings);
  void addLoop(const Loop& loop, Node& face);
  void linkPartners();
  /// `depth` is the number of offsets above `surface`.
  const GeometrySource::SurfaceNode* addSurface(int surface, const Face& face, int depth = 0);

  const Model& model_;
  Nodes roots_;
  std::vector<VertexNode> vertices_;
  std::vector<EdgeNode> edges_;
  std::deque<CoedgeNode> coedges_;
  std::deque<LoopNode> loops_;
  std::deque<FaceNode> faces_;
  std::deque<BodyNode> bodies_;
  std::deque<Node> groups_;
  std::deque<GeometrySource::SurfaceNode> surfaces_;
  std::vector<const GeometrySource::SurfaceNode*> freeSurfaces_;
};

}  // namespace model
