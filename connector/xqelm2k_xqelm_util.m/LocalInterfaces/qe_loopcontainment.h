#pragma once

#include <functional>
#include <vector>

#include "kernel/topology/face.h"
#include "qe_repairloops.h"

/// Whether a loop of this kind runs round a closed surface.
constexpr bool isSeparation(loop_type kind) { return kind >= loop_u_separation; }

struct Qe_LoopEntry {
  LOOP* loop = nullptr;
  /// Whether its kind contradicts its depth in the tree.
  bool misoriented = false;
  loop_type kind = loop_unknown;
  bool kindKnown = false;
};

/// A loop, or the two separation loops that bound a band.
struct Qe_LoopRecord {
  Qe_LoopEntry first, second;

  bool paired() const { return second.loop != nullptr; }
  /// Asks the kernel for the first loop's kind, once. False when the kernel cannot tell.
  bool computeKind();
  /// Notes that the entry's loop has been reversed, or its face turned.
  static void toggle(Qe_LoopEntry& entry);
};

struct Qe_LoopNode {
  Qe_LoopRecord record;
  /// The loops that lie directly inside it.
  std::vector<Qe_LoopNode> children;
};

/// Visits a node at its depth; false ends the walk.
using Qe_LoopContainmentVisitor = std::function<bool(Qe_LoopNode& node, int depth)>;

/// How the loops of one face lie inside one another.
class Qe_LoopContainment {
 public:
  enum class Relation { SecondInsideFirst = 0, Apart = 1, FirstInsideSecond = 2, Failed = 3 };

  virtual ~Qe_LoopContainment() = default;
  virtual Relation containmentTest(const Qe_LoopRecord& a, const Qe_LoopRecord& b) = 0;

  /// Places the record in the tree; false when a test failed, and it went on the failed list.
  bool insert(const Qe_LoopRecord& record);
  /// The failed list, at depth 0, and then the tree: each level before what lies inside it.
  bool walk(const Qe_LoopContainmentVisitor& visit);
  /// False only for one outer loop with holes, all running the right way.
  bool needsRepair() const;
  /// The entry that holds the loop, or null.
  Qe_LoopEntry* findRecord(const LOOP* loop);
  int nodeCount();

  /// The outermost loops.
  std::vector<Qe_LoopNode>& roots() { return roots_; }
  bool empty() const { return roots_.empty() && failed_.empty(); }

 protected:
  void fail(const Qe_LoopRecord& record);
  /// Flags the loops of the tree whose kind contradicts their depth.
  void checkParity();
  bool complete() const { return !roots_.empty() && failed_.empty(); }

 private:
  bool insertAmong(const Qe_LoopRecord& record, std::vector<Qe_LoopNode>& siblings);

  std::vector<Qe_LoopNode> roots_;
  /// The newest first.
  std::vector<Qe_LoopNode> failed_;
};

class Qe_RegionEdgeMap;

/// The containment tree of a face.
class Qe_FaceRegion : public Qe_LoopContainment, public KVORReferenceCount {
 public:
  /// A cylinder gets a cone region, and a cone a cylinder region.
  enum class Kind { Plane = 1, Cone = 2, Cylinder = 3, Sphere = 4, Torus = 6 };

  FACE* face() const { return face_; }
  Kind kind() const { return kind_; }

  Relation containmentTest(const Qe_LoopRecord& a, const Qe_LoopRecord& b) override;
  virtual Qe_FaceRegionHandle makeRegion(FACE* face) const = 0;
  /// Fills the tree; true when the face has loops and all were placed.
  bool build();
  /// A region of the same kind, for a face that has taken these loops over.
  Qe_FaceRegionHandle cloneWithRoot(FACE* face, std::vector<Qe_LoopNode> nodes) const;

 protected:
  Qe_FaceRegion(FACE* face, Kind kind) : face_(face), kind_(kind) {}

 private:
  /// Places the separation loops, and takes them out of `records`. False for more than two.
  bool insertSeparations(std::vector<Qe_LoopRecord>& records);

  FACE* face_;
  Kind kind_;
  /// The edges that stand in for the face's own, while `build` runs.
  Qe_RegionEdgeMap* edges_ = nullptr;
};

template <Qe_FaceRegion::Kind kKind>
class Qe_RegionOfKind final : public Qe_FaceRegion {
 public:
  explicit Qe_RegionOfKind(FACE* face) : Qe_FaceRegion(face, kKind) {}
  Qe_FaceRegionHandle makeRegion(FACE* face) const override { return new Qe_RegionOfKind(face); }
};

using Qe_PlaneRegion = Qe_RegionOfKind<Qe_FaceRegion::Kind::Plane>;
using Qe_ConeRegion = Qe_RegionOfKind<Qe_FaceRegion::Kind::Cone>;
using Qe_CylinderRegion = Qe_RegionOfKind<Qe_FaceRegion::Kind::Cylinder>;
using Qe_SphereRegion = Qe_RegionOfKind<Qe_FaceRegion::Kind::Sphere>;
using Qe_TorusRegion = Qe_RegionOfKind<Qe_FaceRegion::Kind::Torus>;
