#pragma once

#include "qe_loopcontainment.h"

/// A link in the chain of loop repairs: it mends the faces that it can, and hands on the rest.
class Qe_LoopRepairAgent {
 public:
  using Faces = KVORDynamicArray<Qe_FaceTag*>;

  explicit Qe_LoopRepairAgent(Qe_LoopRepairAgent* next) : next_(next) {}

  virtual bool canRepair(Qe_FaceTag*, Qe_FaceRepairInput&) { return false; }
  /// Returns the faces to look at again.
  virtual Faces repair(Qe_FaceTag*, Qe_FaceRepairInput&) { return {}; }
  virtual ~Qe_LoopRepairAgent() = default;
  virtual bool process(Qe_FaceRepairInput& input);

 protected:
  bool handOn(Qe_FaceRepairInput& input);
  /// Raises "Unknown_Error" for a face that has none.
  static Qe_FaceRegion& regionOf(const Qe_FaceTag* face, const Qe_FaceRepairInput& input);
  /// Moves the region's face to the good list or to the list to repair, as it now deserves.
  static void relist(const Qe_FaceRegion& region, Qe_FaceRepairInput& input);
  /// Turns the face's normal, and with it the kind of every loop.
  static void flipSense(Qe_FaceRegion& region);

 private:
  Qe_LoopRepairAgent* next_;
};

/// Cuts a seam into a face that lies between two separation loops.
class Qe_PeriodicSplitAgent final : public Qe_LoopRepairAgent {
 public:
  using Qe_LoopRepairAgent::Qe_LoopRepairAgent;
  bool canRepair(Qe_FaceTag* face, Qe_FaceRepairInput& input) override;
  Faces repair(Qe_FaceTag* face, Qe_FaceRepairInput& input) override;
};

/// Turns a face whose loops all run the wrong way.
class Qe_FaceSenseAgent final : public Qe_LoopRepairAgent {
 public:
  using Qe_LoopRepairAgent::Qe_LoopRepairAgent;
  bool canRepair(Qe_FaceTag* face, Qe_FaceRepairInput& input) override;
  Faces repair(Qe_FaceTag* face, Qe_FaceRepairInput& input) override;
};

/// Reverses misoriented loops together with all that share edges with them, so that partner coedges
/// stay opposed. It works outwards from the soundest face, and turns faces that disagree with it.
class Qe_ConnectedLoopsAgent final : public Qe_LoopRepairAgent {
 public:
  using Qe_LoopRepairAgent::Qe_LoopRepairAgent;
  bool process(Qe_FaceRepairInput& input) override;

 private:
  class Qe_LoopGraph;
};

/// Gives each further outer loop, and each island in a hole, a face of its own.
class Qe_MultiOuterLoopAgent final : public Qe_LoopRepairAgent {
 public:
  using Qe_LoopRepairAgent::Qe_LoopRepairAgent;
  bool canRepair(Qe_FaceTag* face, Qe_FaceRepairInput& input) override;
  Faces repair(Qe_FaceTag* face, Qe_FaceRepairInput& input) override;

 private:
  static void split(Qe_FaceRegion& region, Qe_FaceRepairInput& input, Faces& result);
  static Qe_FaceRegion& newFace(const Qe_FaceRegion& from, std::vector<Qe_LoopNode> nodes,
                                Qe_FaceRepairInput& input);
  static void relink(Qe_FaceRegion& region);
};
