// Rebuilds a missing edge curve from the faces on either side.

#include <algorithm>

#include "kernel/checks/face_loops.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/surface_intersection.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_edgetag.h"
#include "qe_fixpcurve.h"

namespace {

using Branches = std::vector<std::unique_ptr<curve>>;

/// The only branch, or else the first that passes through both of the edge's vertices.
const curve* branchOf(const EDGE& edge, const Branches& branches) {
  if (branches.size() == 1) return branches.front().get();
  if (!edge.start() || !edge.end() || !edge.start()->geometry() || !edge.end()->geometry())
    return nullptr;
  for (const auto& branch : branches) {
    if (branch->test_point(edge.start()->position()) && branch->test_point(edge.end()->position()))
      return branch.get();
  }
  return nullptr;
}

/// Whether the edge's curve opposes a pcurve that one of its coedges has kept; nothing without one.
std::optional<bool> opposesPCurve(const EDGE& edge) {
  for (const COEDGE* coedge : coedgesOf(edge)) {
    if (!coedge->geometry() || coedge->geometry()->equation().undefined()) continue;
    const pcurve& kept = coedge->geometry()->equation();
    const pcurve_point uv = kept.eval(kept.param_range().mid_pt());
    const surface_point at = kept.surf().eval(uv.position);
    const curve& along = edge.geometry()->equation();
    const double agreement =
        dot(uv.d1.du * at.du + uv.d1.dv * at.dv, along.eval_direction(along.param(at.position)));
    return agreement * sign_of(coedge->sense()) * sign_of(edge.sense()) < 0;
  }
  return std::nullopt;
}

/// A face with another edge that still waits for its curve cannot be judged.
auto countWithSoundLoops(const std::vector<FACE*>& faces) {
  return std::ranges::count_if(faces, [](const FACE* face) {
    return std::ranges::all_of(edgesOf(face), [](const EDGE* e) { return e->geometry(); }) &&
           api_check_face_loops(face).ok();
  });
}

void flip(EDGE& edge) { edge.set_sense(opposite(edge.sense())); }

/// An intersection may run either way. On a closed one the vertices cannot tell which is the
/// edge's, but the loops that it is part of can.
void orientOnCurve(EDGE& edge, const std::vector<FACE*>& faces) {
  if (const std::optional<bool> opposed = opposesPCurve(edge)) {
    if (*opposed) flip(edge);
  } else if (!edge.geometry()->equation().closed()) {
    if (edge.param_range().empty()) flip(edge);
  } else if (const auto sound = countWithSoundLoops(faces); sound < std::ssize(faces)) {
    flip(edge);
    if (countWithSoundLoops(faces) <= sound) flip(edge);
  }
}

/// They followed the parameter of the curve that is gone.
void renewKeptPCurves(const EDGE& edge) {
  for (COEDGE* coedge : coedgesOf(edge)) {
    if (!coedge->geometry()) continue;
    coedge->set_geometry(nullptr);
    sg_add_pcurve_to_coedge(coedge);
  }
}

/// Gives the edge the branch of its faces' intersection in `region` that it lies on. Fails, with
/// nothing changed, when there is none, or the branch ends before the edge does.
bool takeIntersection(EDGE& edge, const std::vector<FACE*>& faces, const ZEQbox& region) {
  return apiBlock([&] {
           const Branches branches = d3_sf_sf_int(faces[0]->geometry()->equation(),
                                                  faces[1]->geometry()->equation(), region);
           edge.set_geometry(make_curve(required(branchOf(edge, branches), API_BAD_GEOMETRY)));
           orientOnCurve(edge, faces);
           if (edge.param_range().length() <= 0) sys_error(API_BAD_GEOMETRY);
           renewKeptPCurves(edge);
         })
      .ok();
}

}  // namespace

bool RecomputeEdgeCurveFromFaces(EDGE* edge) {
  const std::vector<FACE*> faces = facesOf(edge);
  if (faces.size() != 2 || !faces[0]->geometry() || !faces[1]->geometry()) return false;

  ZEQbox region;
  if (!errorTrap([&] { region = get_face_box(faces[0]) | get_face_box(faces[1]); }).ok())
    return false;
  // The faces' boxes were found without this edge, which may bulge out of them.
  if (!takeIntersection(*edge, faces, region))
    takeIntersection(*edge, faces, region.widened(region.diagonal().len()));
  if (!edge->geometry()) return false;

  for (COEDGE* coedge : coedgesOf(*edge)) Qe_FixPCurve::addPCurve(coedge);
  return true;
}
