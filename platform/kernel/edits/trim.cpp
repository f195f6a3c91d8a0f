#include "kernel/edits/trim.h"

#include <algorithm>
#include <vector>

#include "kernel/edits/surgery.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/remembered_gaps.h"
#include "kernel/state/api_block.h"

namespace {

/// The part of the face's box that is kept on each side of it, for the feet of its edges.
constexpr double kMargin = 0.01;

/// The face's box with its margin, in the period of the range where it fits there. The range as it
/// is in a direction where there is nothing to cut.
ZEQpar_box partToKeep(const FACE& face) {
  const surface& on = face.geometry()->equation();
  const ZEQpar_box used = sg_get_face_par_box(&face);
  ZEQpar_box keep = on.param_range();
  for (const int d : {0, 1}) {
    const ZEQinterval wanted = used.range(d).widened(kMargin * used.range(d).length());
    if (!wanted.finite() || !(wanted.length() > 0)) continue;
    if (on.periodic(d)) {
      if (wanted.length() < on.param_period(d)) keep.range(d) = wanted;
    } else if (!on.closed(d) || keep.range(d).contains(used.range(d), ZEQresabs)) {
      keep.range(d) &= wanted;
    }
  }
  return keep;
}

std::unique_ptr<surface> cutDown(const surface& on, const ZEQpar_box& box) {
  if (!SUR_is_exact_spline(on)) {
    std::unique_ptr<surface> limited = on.make_copy();
    for (const int d : {0, 1}) {
      if (box.range(d) != on.param_range(d)) limited->limit(d, box.range(d));
    }
    return limited;
  }
  const auto& whole = static_cast<const spline&>(on);
  auto part =
      std::make_unique<spline>(&required(bs3_surface_subset(whole.sur(), box), API_BAD_GEOMETRY));
  if (part->left_handed_uv() != whole.left_handed_uv()) part->negate();
  return part;
}

/// Puts the coedge's pcurve on `part`, in the period that `part` has kept of `whole`.
void movePcurve(COEDGE& coedge, const surface& whole, const surface& part) {
  if (!coedge.geometry() || coedge.geometry()->equation().undefined()) return;
  pcurve path = coedge.geometry()->equation();
  const ZEQpar_pos middle = path.eval_position(coedge.param_range().mid_pt());
  ZEQpar_vec shift;
  for (const int d : {0, 1}) {
    if (!whole.closed(d) || part.closed(d)) continue;
    shift[d] =
        nearest_period(0, part.param_range(d).mid_pt() - middle[d], whole.param_range(d).length());
  }
  path.set_surf(part);
  coedge.set_geometry(new PCURVE(path += shift));
}

std::unique_ptr<curve> cutDown(const curve& along, const ZEQinterval& range) {
  const auto* whole = is_intcurve(along) ? static_cast<const intcurve*>(&along) : nullptr;
  if (!whole || !whole->exact()) return along.subset(range);
  bs3_curve bs = bs3_curve_subset(whole->cur(), whole->reversed() ? -range : range);
  auto part = std::make_unique<intcurve>(&required(bs, API_BAD_GEOMETRY));
  if (whole->reversed()) part->negate();
  return part;
}

/// Two measures of one gap may differ by this factor.
constexpr double kMeasuringSlack = 1.05;

/// The gaps of the face's coedges, in their order.
std::vector<double> gapsOf(const FACE& face) {
  std::vector<double> gaps;
  for (const COEDGE* coedge : coedgesOf(&face)) gaps.push_back(remembered_coedge_error(coedge));
  return gaps;
}

/// Whether a coedge of the face lies further from it than it did.
bool opensAGap(const FACE& face, const std::vector<double>& before) {
  const std::vector<double> after = gapsOf(face);
  for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) {
    if (after[i] > kMeasuringSlack * std::max(before[i], ZEQresabs)) return true;
  }
  return false;
}

}  // namespace

void trim_face(FACE* face) {
  if (!required(face).geometry() || !face->loop()) return;
  const surface& whole = face->geometry()->equation();
  const ZEQpar_box keep = partToKeep(*face);
  if (keep.empty() || keep == whole.param_range()) return;
  const std::unique_ptr<surface> part = cutDown(whole, keep);
  const std::vector<double> before = gapsOf(*face);
  // The box is only as wide as the pcurves, which may stray from their edges: where the part would
  // leave an edge further off the face, the face keeps its whole surface.
  (void)apiBlock([&] {
    for (COEDGE* coedge : coedgesOf(face)) movePcurve(*coedge, whole, *part);
    face->set_geometry(make_surface(*part));
    if (opensAGap(*face, before))
      sys_error(API_FAILED, "the part would leave an edge off its face");
  });
}

void trim_body_faces(BODY* body) {
  for (FACE* face : facesOf(&required(body))) trim_face(face);
}

void trim_edge_geom(EDGE* edge) {
  if (!has_curve(&required(edge))) return;
  const curve& whole = edge->geometry()->equation();
  const ZEQinterval range = edge->curve_range();
  if (!(range.length() > 0)) return;
  if (range != whole.param_range()) replace_curve(*edge, *cutDown(whole, range));
  for (COEDGE* coedge : coedgesOf(*edge)) {
    if (!coedge->geometry() || coedge->geometry()->equation().undefined()) continue;
    pcurve path = coedge->geometry()->equation();
    if (path.param_range() != coedge->param_range() && path.trim(coedge->param_range())) {
      coedge->set_geometry(new PCURVE(path));
    }
  }
}
