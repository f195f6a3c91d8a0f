/*
 * Selects the faces whose loops can be examined, sorts them by the state of their loops and runs
 * the repairs. A body is accepted if its loops close and its edges are balanced, and its spherical
 * faces are split before its faces are listed. classify() must come before repair(): it fills the
 * regions and the three lists that the agents work from. repair() starts the chain at the last
 * agent made.
 */
#include "qe_repairloops.h"

#include <algorithm>

#include "kernel/edits/split_face.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/boxes.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_facetag.h"
#include "qe_looprepairagents.h"
#include "toolkit/base/gk_def.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// Every pair of a face's loops may have to be tested.
constexpr int kMostLoops = 16;

bool loopsClose(const BODY* body) {
  return std::ranges::all_of(coedgesOf(body), [](const COEDGE* coedge) {
    return !coedge->loop() || (coedge->next() && coedge->end() == coedge->next()->start());
  });
}

bool sensesBalance(const BODY* body) {
  return std::ranges::all_of(edgesOf(body), [](const EDGE* edge) {
    int balance = 0;
    for (const COEDGE* coedge : coedgesOf(*edge)) balance += coedge->sense() == FORWARD ? 1 : -1;
    // An edge between two opposed coedges sums to 0 and a free edge to 1 or -1; two coedges of the
    // same sense alone give 2 and reject the body.
    return std::abs(balance) <= 1;
  });
}

}  // namespace

KVORDynamicArray<Qe_FaceTag*> Qe_FaceRepairInput::getFaces() const {
  KVORDynamicArray<Qe_FaceTag*> all = goodFaces;
  all.appendAll(facesToRepair);
  all.appendAll(failedFaces);
  return all;
}

Qe_RepairLoops::Qe_RepairLoops(Qe_BodyTag* body)
    : valid_(body && loopsClose(entityOf(body)) && sensesBalance(entityOf(body))) {
  if (valid_) {
    splitSphericalFaces(body);
    const int limit = KVOROptionUtils::GetIntValue(Qe_OptionDoc::_loopsRepairLimit, kMostLoops);
    // Faces over the limit are left out altogether, and so classify() puts them in none of its
    // lists. Sixteen loops can already mean 120 pairs.
    for (Qe_FaceTag* face : body->getFaces()) {
      if (face->getNumberOfLoops() <= limit) faces_.append(face);
    }
  }
  setRepairAgents();
}

Qe_RepairLoops::Qe_RepairLoops(Qe_FaceTag* face)
    : valid_(face && face->getNumberOfLoops() <= kMostLoops) {
  if (valid_) faces_.append(face);
  setRepairAgents();
}

Qe_RepairLoops::~Qe_RepairLoops() = default;

bool Qe_RepairLoops::classify(Qe_FaceRepairInput& input) {
  for (Qe_FaceTag* face : faces_) {
    const Qe_FaceRegionHandle region = createRegion(entityOf(face));
    // The region is filed even when null; the face then goes to failedFaces, and regionOf() would
    // raise for it.
    input.regions.emplace(face, region);
    if (!region || !region->build()) {
      input.failedFaces.append(face);
    } else {
      (region->needsRepair() ? input.facesToRepair : input.goodFaces).append(face);
    }
  }
  return true;
}

KVORDynamicArray<Qe_FaceTag*> Qe_RepairLoops::repair(Qe_FaceRepairInput& input) {
  if (!input.facesToRepair.empty()) agents_.back()->process(input);
  return input.getFaces();
}

void Qe_RepairLoops::setRepairAgents() {
  agents_.push_back(std::make_unique<Qe_PeriodicSplitAgent>(nullptr));
  // Each agent hands on to the one made before it, so faces meet the split into single outer loops
  // first and the seam cut last. The raw pointers outlast growth of the vector, as the agents
  // themselves do not move.
  agents_.push_back(std::make_unique<Qe_FaceSenseAgent>(agents_.back().get()));
  agents_.push_back(std::make_unique<Qe_ConnectedLoopsAgent>(agents_.back().get()));
  agents_.push_back(std::make_unique<Qe_MultiOuterLoopAgent>(agents_.back().get()));
}

void Qe_RepairLoops::splitSphericalFaces(Qe_BodyTag* body) {
  for (FACE* face : facesOf(entityOf(body))) {
    if (!is_SPHERE(face->geometry())) continue;
    errorTrap([&] {
      const ZEQinterval longitudes = sg_get_face_par_box(face).v_range();
      // A range of 2 to 4 holds pi and is split there; a range of -1 to 1 holds neither seam value
      // and is left whole.
      const double seam = longitudes.contains(-KVORPI) ? -KVORPI : KVORPI;
      if (longitudes.contains(seam)) api_split_face(face, split_at_v, seam);
    });
  }
}

Qe_FaceRegionHandle Qe_RepairLoops::createRegion(FACE* face) {
  if (!face || !face->geometry()) return {};
  const surface& equation = face->geometry()->equation();
  switch (equation.type()) {
    case plane_type:
      return new Qe_PlaneRegion(face);
    case cone_type:
      if (static_cast<const cone&>(equation).cylinder()) return new Qe_ConeRegion(face);
      return new Qe_CylinderRegion(face);
    case sphere_type:
      return new Qe_SphereRegion(face);
    case torus_type:
      return new Qe_TorusRegion(face);
    default:
      return createSplineRegion(face);
  }
}

Qe_FaceRegionHandle Qe_RepairLoops::createSplineRegion(FACE* face) {
  const surface& equation = face->geometry()->equation();
  if (!is_spline(equation) || equation.undefined()) return {};
  if (equation.periodic_u() && equation.periodic_v()) return new Qe_TorusRegion(face);
  if (!equation.periodic_u() && !equation.periodic_v()) return new Qe_PlaneRegion(face);

  // Exactly one direction is periodic here, so poles are looked for at the two ends of the other
  // one.
  const int across = equation.periodic_u() ? 1 : 0;
  const ZEQinterval range = equation.param_range(across);
  const bool lowPole = equation.singular(across, range.start_pt());
  const bool highPole = equation.singular(across, range.end_pt());
  if (lowPole && highPole) return new Qe_SphereRegion(face);
  if (lowPole || highPole) return new Qe_CylinderRegion(face);
  return new Qe_ConeRegion(face);
}
