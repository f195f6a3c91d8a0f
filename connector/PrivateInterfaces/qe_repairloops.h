#pragma once

#include <memory>
#include <unordered_map>

#include "qe_tags.h"
#include "toolkit/base/reference.h"

class Qe_FaceRegion;
class Qe_LoopRepairAgent;
using Qe_FaceRegionHandle = KVORHandle<Qe_FaceRegion>;

/// The faces of one run of loop repair, by their state. A copy shares the regions.
struct Qe_FaceRepairInput {
  KVORDynamicArray<Qe_FaceTag*> goodFaces, facesToRepair;
  /// Faces whose loops could not be put in order.
  KVORDynamicArray<Qe_FaceTag*> failedFaces;
  /// The handle is empty for a face without a surface.
  std::unordered_map<const Qe_FaceTag*, Qe_FaceRegionHandle> regions;

  /// The three lists, one after the other.
  KVORDynamicArray<Qe_FaceTag*> getFaces() const;
};

/// Repairs faces whose loops are arranged wrongly: several outer loops, islands in holes, loops
/// that run the wrong way, and bands without a seam. Use: `canBeRepaired`, `classify`, `repair`.
class Qe_RepairLoops {
 public:
  /// Takes the faces of at most `_loopsRepairLimit` loops, provided that every loop of the body
  /// closes and every edge is used evenly in both senses. It splits spherical faces at their seam.
  explicit Qe_RepairLoops(Qe_BodyTag* body);
  /// Takes a face of at most 16 loops.
  explicit Qe_RepairLoops(Qe_FaceTag* face);
  Qe_RepairLoops(const Qe_RepairLoops&) = delete;
  Qe_RepairLoops& operator=(const Qe_RepairLoops&) = delete;
  ~Qe_RepairLoops();

  bool canBeRepaired() const { return valid_; }
  /// Sorts the faces into the input's lists. Always true.
  bool classify(Qe_FaceRepairInput& input);
  /// Returns all the input's faces, with those that were split off by their loops.
  KVORDynamicArray<Qe_FaceTag*> repair(Qe_FaceRepairInput& input);

 private:
  void setRepairAgents();
  static void splitSphericalFaces(Qe_BodyTag* body);
  static Qe_FaceRegionHandle createRegion(FACE* face);
  static Qe_FaceRegionHandle createSplineRegion(FACE* face);

  KVORDynamicArray<Qe_FaceTag*> faces_;
  bool valid_ = false;
  /// Each hands on to the one before it.
  std::vector<std::unique_ptr<Qe_LoopRepairAgent>> agents_;
};
